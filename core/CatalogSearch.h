// CatalogSearch: the catalog's search field, a way in beside the filter
// row that forgives how a clerk types a code or a name (the keys in
// SearchKeys.h).
//
// What a text finds: a record whose code (ID, ARTIKUL or ARTIKUL0) in code
// form equals the whole text in code form, starts with it, or, from three
// characters on, holds it anywhere; or a record for which every word typed
// (split at blanks) begins a word of its NAME in any order; a word that
// holds a digit may instead be found in a code as the whole text is. The
// best hit is an equal code, then a code that starts with the text, then a
// fragment of a code, then a name. When the text as typed finds nothing,
// the same keys on the other keyboard layout are tried.
//
// The index is built once per catalog store, at the first search. The codes
// of every record, in code form, lie back to back in one text (each after a
// '\n', each record after a '\x01'), which a search reads through once,
// on the machine's cores. Names are indexed as distinct names, since a
// catalog has far fewer names than products: the catalog's distinct words
// are sorted, so that a typed word begins exactly one range of them; each
// word lists the distinct names it stands in, and each record holds the
// number of its name.
//
// A search sets a mark per record of the store (by its position in the
// store's node list) and has the catalog table filter by those marks,
// together with the filter row; the table's sort order stays.
//
// Thread safety: GUI thread; the index is read-only once built.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/PackedNumbers.h"

namespace ridov {
class TRidovCursor;
class TRidovTable;
}  // namespace ridov

namespace core {

enum class SearchRank : uint8_t { EqualCode = 0, CodeStart = 1, CodeFragment = 2, Name = 3 };

struct SearchHit {
    uint32_t record;  // the record's position in the store's node list
    SearchRank rank;
};

class CatalogSearchIndex {
  public:
    // Indexes the store's live records as they are now.
    explicit CatalogSearchIndex(const ridov::TRidovCursor& store);

    // Whether the index still describes `store`.
    bool Describes(const ridov::TRidovCursor& store) const;

    // The records `text` finds as typed, in store order.
    std::vector<SearchHit> Find(std::string_view text) const;

    size_t MemoryBytes() const;

  private:
    struct Query;
    // The records whose codes hold `key` (at a code's start only when
    // `startOnly`), with the best rank each, by position.
    std::vector<SearchHit> FindCode(std::string_view key, bool startOnly) const;
    void FindCodeIn(std::string_view key, bool startOnly, size_t from, size_t to,
                    std::vector<SearchHit>& hits) const;
    void FindCodeStartsIn(std::string_view key, size_t from, size_t to,
                          std::vector<SearchHit>& hits) const;

    uint64_t storeIdentity_ = 0;
    uint64_t storeChanges_ = 0;
    size_t recordCount_ = 0;
    std::string codes_;
    // Which characters any code holds: a key with another finds no code.
    std::array<bool, 256> inCodes_{};
    std::vector<uint32_t> checkpoints_;  // where every kCheckpoint-th record starts
    PackedNumbers nameOf_;               // per record, its distinct name's number
    size_t nameCount_ = 0;
    PackedNumbers wordNames_;              // per word, the distinct names it stands in
    std::vector<uint32_t> wordNameStart_;  // per word, and one past the end
    std::string words_;                    // the distinct word keys, sorted, back to back
    std::vector<uint32_t> wordStart_;      // per distinct word, and one past the end
};

// The search of one catalog table.
class CatalogSearch {
  public:
    struct Outcome {
        size_t found = 0;
        // The text the hits were found for when the other keyboard layout
        // found them; empty when the text as typed did (or nothing did).
        std::string shownFor;
    };

    // Shows in `table` what `text` finds (Windows-1251), with the filter
    // row's conditions, and makes the best hit current; an empty text (or
    // one without a letter or digit) takes the search away. The index is
    // built when the table's store has none or changed.
    Outcome Apply(ridov::TRidovTable& table, std::string_view text);

    // The index as the last search built it (null before the first).
    const CatalogSearchIndex* Index() const { return index_.get(); }

  private:
    std::unique_ptr<CatalogSearchIndex> index_;
    // A mark per record of the store, shared with the table's filter.
    std::shared_ptr<std::vector<uint8_t>> marks_;
    uint8_t mark_ = 0;  // the last search's first mark
};

}  // namespace core
