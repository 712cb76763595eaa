// The Russian text of an engine or system message, for the boxes a clerk
// reads. The engine and the platform keep their English texts (callers and
// tests rely on them); where such a text becomes a box, the program shows
// it in Russian from one table of the messages a customer can meet, with
// their parameters carried over. A message the table does not know (a
// programmer's error) stays as it is.
//
// Thread safety: plain function over constant tables.
#pragma once

#include <QString>

namespace core {

QString RussianMessage(const QString& english);

}  // namespace core
