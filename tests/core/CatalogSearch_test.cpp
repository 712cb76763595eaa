// The search field's rules over a catalog made for them, and over a
// generated one against a plain scan that applies the same rules.
#include "core/CatalogSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/SearchKeys.h"
#include "engine/dataset/RidovTable.h"
#include "engine/text/Win1251.h"
#include "support/DatasetFixture.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "tools/catalog/CatalogTable.h"

namespace core {
namespace {

using ridov::DataType;
using ridov::TRidovTable;
using text::Cp1251ToUtf8;
using text::Utf8ToCp1251;

TEST(SearchKeys, CodesWithoutPunctuationInOneScript) {
    const struct {
        const char* typed;
        const char* key;
    } cases[] = {
        {"W 712/75", "W71275"},
        {"w71275", "W71275"},
        {"0 986 452 041", "0986452041"},
        {"32.01.01.031", "320101031"},
        {"ке-2045", "KE2045"},             // Cyrillic К and Е
        {"АВЕКМНОРСТУХ", "ABEKMHOPCTYX"},  // every look-alike
        {"ёЁ жЖ", "EEЖЖ"},                 // Ё is Е, other letters stay
        {"O-100 0-100", "O1000100"},       // the letter O is no zero
        {"№ 5, «х»", "5X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp1251ToUtf8(SearchCodeKey(Utf8ToCp1251(c.typed))), c.key) << c.typed;
    EXPECT_EQ(SearchWordKeys(Utf8ToCp1251("Щётка стекло-очистителя W712/75")),
              (std::vector<std::string>{Utf8ToCp1251("ЩЕТКА"), Utf8ToCp1251("СТЕКЛО"),
                                        Utf8ToCp1251("ОЧИСТИТЕЛЯ"), "W712", "75"}));
    EXPECT_EQ(Cp1251ToUtf8(OtherLayout("abkmnh")), "фильтр");
    EXPECT_EQ(Cp1251ToUtf8(OtherLayout(Utf8ToCp1251("ЙЦУКЕН хъжэбю ё"))), "QWERTY [];',. `");
    EXPECT_EQ(Cp1251ToUtf8(OtherLayout(Utf8ToCp1251("ашдуе 12"))), "filet 12");
}

class CatalogSearchTest : public ::testing::Test {
  protected:
    TRidovTable t;
    CatalogSearch search;

    void SetUp() override {
        const std::vector<std::vector<const char*>> rows = {
            {"101", "W 712/75", "W71275", "Фильтр масляный MANN"},
            {"102", "0 986 452 041", "0986452041", "Фильтр масляный BOSCH"},
            {"103", "32.01.01.031", "320101031", "Колодки тормозные передние"},
            {"104", "КЕ-2045", "КЕ2045", "Ремень ГРМ"},
            {"105", "KE2045X", "KE2045X", "Ремень приводной"},
            {"106", "O-100", "O100", "Прокладка клапанной крышки"},
            {"107", "0-100", "0100", "Щётка стеклоочистителя"},
            {"452", "AB-1", "AB1", "Фильтр воздушный"},
            {"108", "TT 4520", "TT4520", "Датчик кислородный"},
        };
        std::vector<std::vector<std::string>> cp;
        for (const auto& row : rows) {
            cp.emplace_back();
            for (const char* value : row) cp.back().push_back(Utf8ToCp1251(value));
        }
        ridov::testing::BuildTable(t,
                                   {{"ID", DataType::String, 20},
                                    {"ARTIKUL", DataType::String, 30},
                                    {"ARTIKUL0", DataType::String, 30},
                                    {"NAME", DataType::String, 80}},
                                   cp);
        t.SetSortOptions(ridov::vsoCaseInsensitive);
        t.SetIndexFieldNames("NAME");
    }

    // The shown codes in ascending order.
    std::string Shown() {
        std::vector<std::string> ids;
        for (int i = 0; i < t.RecordCount(); ++i)
            t.ForRecordAt(i, [&] { ids.push_back(t.FieldByName("ID").AsString()); });
        std::sort(ids.begin(), ids.end());
        std::string out;
        for (const std::string& id : ids) out += (out.empty() ? "" : ",") + id;
        return out;
    }
};

TEST_F(CatalogSearchTest, FindsCodesAndNamesAsAClerkTypesThem) {
    const struct {
        const char* typed;
        const char* shown;
        const char* best;  // the current record's code
        const char* shownFor;
    } cases[] = {
        {"W 712/75", "101", "101", ""},
        {"w71275", "101", "101", ""},
        {"0986452041", "102", "102", ""},
        {"452041", "102", "102", ""},       // a fragment
        {"452", "102,108,452", "452", ""},  // the equal code first
        {"45", "452", "452", ""},           // short: only at a code's start
        {"TT45", "108", "108", ""},
        {"ке2045", "104,105", "104", ""},  // Cyrillic look-alikes
        {"KE2045", "104,105", "104", ""},
        {"Kе-2045", "104,105", "104", ""},  // Latin K, Cyrillic е
        {"O100", "106", "106", ""},         // the letter O
        {"0100", "107", "107", ""},         // the digit 0
        {"100", "106,107", "", ""},         // a fragment of both
        {"320101031", "103", "103", ""},
        {"масл фильтр", "101,102", "", ""},  // words in any order
        {"фильтр W712", "101", "101", ""},   // a name word and a code
        {"фил воз", "452", "452", ""},
        {"ф", "101,102,452", "", ""},
        {"щетка", "107", "107", ""},              // ё as е
        {"abkmnh", "101,102,452", "", "фильтр"},  // the other layout
        {"htvtym", "104,105", "", "ремень"},
        {"zzzz", "", "", ""},  // nothing either way
        {"фильтр zzz", "", "", ""},
    };
    t.Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const CatalogSearch::Outcome outcome = search.Apply(t, Utf8ToCp1251(c.typed));
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Cp1251ToUtf8(outcome.shownFor), c.shownFor);
        if (*c.best != 0) {
            EXPECT_EQ(t.FieldByName("ID").AsString(), c.best);
        }
    }
    // No letter or digit: no search.
    search.Apply(t, " -/ ");
    EXPECT_EQ(t.RecordCount(), 9);
}

TEST_F(CatalogSearchTest, CombinesWithTheFilterRowAndKeepsTheOrder) {
    t.Open();
    t.SetFiltered(true);
    t.SetFilter(Utf8ToCp1251("NAME LIKE 'Фильтр масл*'"));
    search.Apply(t, Utf8ToCp1251("фильтр"));
    EXPECT_EQ(Shown(), "101,102");
    // The name order stays: BOSCH before MANN.
    EXPECT_EQ(ridov::testing::Values(t, "ID"), "102,101");
    t.SetFilter("");
    EXPECT_EQ(ridov::testing::Values(t, "ID"), "452,102,101");
    search.Apply(t, "");
    EXPECT_EQ(t.RecordCount(), 9);
}

// Windows-1251 lower case, as a clerk types.
std::string Lower(std::string s) {
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDF)) c = char(u + 32);
        if (u == 0xA8) c = char(0xB8);
    }
    return s;
}

// What the rules say, record by record, without an index.
struct Record {
    std::vector<std::string> codes;
    std::string name;
    std::vector<std::string> codeKeys;
    std::vector<std::string> nameWords;
};

bool ScanFinds(const Record& r, const std::string& typed) {
    const std::string whole = SearchCodeKey(typed);
    auto inCode = [&](const std::string& key) {
        for (const std::string& k : r.codeKeys) {
            if (k.empty()) continue;
            if (k.rfind(key, 0) == 0 || (key.size() >= 3 && k.find(key) != std::string::npos))
                return true;
        }
        return false;
    };
    if (!whole.empty() && inCode(whole)) return true;
    const std::vector<std::string>& nameWords = r.nameWords;
    bool any = false;
    size_t at = 0;
    while (at < typed.size()) {
        const size_t end = std::min(typed.find(' ', at), typed.size());
        const std::string word = typed.substr(at, end - at);
        at = end + 1;
        const std::vector<std::string> pieces = SearchWordKeys(word);
        if (pieces.empty()) continue;
        any = true;
        const bool named = std::all_of(pieces.begin(), pieces.end(), [&](const std::string& p) {
            return std::any_of(nameWords.begin(), nameWords.end(),
                               [&](const std::string& w) { return w.rfind(p, 0) == 0; });
        });
        const bool digit = word.find_first_of("0123456789") != std::string::npos;
        if (!named && !(digit && inCode(SearchCodeKey(word)))) return false;
    }
    return any;
}

TEST(CatalogSearchScan, TheIndexShowsWhatAPlainScanShows) {
    testing_support::TempFolder folder;
    const std::string path = folder.File("price.zv");
    {
        const std::vector<uint8_t> image = catalog::CatalogImage(7, 100000);
        testing_support::WriteBytes(path, std::string(image.begin(), image.end()));
    }
    TRidovTable t;
    t.SetTableName(path);
    // As the catalog opens: by name, ignoring case.
    t.SetSortOptions(ridov::vsoCaseInsensitive);
    t.SetIndexFieldNames("NAME");
    t.Open();
    std::vector<Record> records;
    for (t.First(); !t.Eof(); t.Next()) {
        Record r;
        r.codes = {t.FieldByName("ID").AsString(), t.FieldByName("ARTIKUL").AsString(),
                   t.FieldByName("ARTIKUL0").AsString()};
        r.name = t.FieldByName("NAME").AsString();
        for (const std::string& code : r.codes) r.codeKeys.push_back(SearchCodeKey(code));
        r.nameWords = SearchWordKeys(r.name);
        records.push_back(std::move(r));
    }

    // Texts cut from the catalog's own codes and names, as typed, shortened,
    // mixed, on the other layout and made up.
    std::mt19937 random(11);
    auto pick = [&](size_t n) { return size_t(random() % n); };
    std::vector<std::string> texts;
    for (int i = 0; i < 60; ++i) {
        const Record& r = records[pick(records.size())];
        const std::string& code = r.codes[pick(3)];
        const std::vector<std::string> words = SearchWordKeys(r.name);
        const std::string word = words.empty() ? "x" : words[pick(words.size())];
        switch (i % 6) {
            case 0:
                texts.push_back(code);
                break;
            case 1:
                texts.push_back(code.substr(pick(code.size() + 1) / 2, 1 + pick(5)));
                break;
            case 2:
                texts.push_back(Lower(word.substr(0, 1 + pick(4))));
                break;
            case 3:
                texts.push_back(word.substr(0, 3) + " " + code.substr(0, 4));
                break;
            case 4:
                texts.push_back(OtherLayout(Lower(word.substr(0, 5))));
                break;
            default:
                texts.push_back(std::string(1, char('A' + pick(26))) + std::to_string(pick(99)));
        }
    }
    CatalogSearch search;
    for (const std::string& typed : texts) {
        SCOPED_TRACE(Cp1251ToUtf8(typed));
        const CatalogSearch::Outcome outcome = search.Apply(t, typed);
        const std::string used = outcome.shownFor.empty() ? typed : outcome.shownFor;
        size_t want = 0;
        for (const Record& r : records) want += ScanFinds(r, used) ? 1 : 0;
        EXPECT_EQ(size_t(t.RecordCount()), want);
        EXPECT_EQ(outcome.found, want);
        if (outcome.shownFor.empty()) continue;
        // The other layout only when the text as typed found nothing.
        size_t asTyped = 0;
        for (const Record& r : records) asTyped += ScanFinds(r, typed) ? 1 : 0;
        EXPECT_EQ(asTyped, 0u);
    }
}

}  // namespace
}  // namespace core
