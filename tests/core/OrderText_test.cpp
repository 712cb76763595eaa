#include "core/OrderText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

#include "core/OrderFiles.h"
#include "core/TextTable.h"
#include "engine/dataset/RidovTable.h"
#include "platform/Platform.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;

using core::IgnoreAnswer;
using testing_support::TempFolder;

// The records of an order file as "ID|KOL" lines, null quantities as "-"
// (the file cannot hold one: a missing quantity reads back as 0).
std::vector<std::string> OrderLines(const std::string& path) {
    ridov::TRidovTable t;
    t.SetTableName(path);
    t.Open();
    std::vector<std::string> lines;
    for (t.First(); !t.Eof(); t.Next()) {
        ridov::Field& kol = t.FieldByName("KOL");
        lines.push_back(t.FieldByName("ID").AsString() + "|" +
                        (kol.IsNull() ? std::string("-") : kol.AsString()));
    }
    return lines;
}

TEST(TextTable, ReadsRecordsByTheGrammar) {
    struct Case {
        std::string text;
        std::vector<std::vector<std::string>> records;
    } cases[] = {
        {"", {}},
        {"\r\n", {}},
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\tb\r\nc", {{"a", "b"}, {"c"}}},  // last line without CR LF
        {"a\nb\tc\n", {{"a\nb", "c\n"}}},    // LF is an ordinary byte
        {"\r\na\r\n", {{"a"}}},              // an empty first line yields nothing
        {"a\r\n\r\nb", {{"a"}, {}, {"b"}}},  // later empty lines are records
        {"\t\r\n", {{"", ""}}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> got;
        core::ReadTextTable(c.text, [&](std::span<const std::string_view> values) {
            got.emplace_back(values.begin(), values.end());
        });
        EXPECT_EQ(got, c.records) << testing::PrintToString(c.text);
    }
}

TEST(TextTable, LoneCrIsAFormatError) {
    for (std::string text : {"a\rb\r\n", "a\r\nb\r"}) {
        try {
            core::ReadTextTable(text, [](std::span<const std::string_view>) {});
            ADD_FAILURE() << "no error for " << testing::PrintToString(text);
        } catch (const core::TextFormatError& e) {
            EXPECT_TRUE(std::string_view(e.what()).ends_with("Invalid text format")) << e.what();
        }
    }
}

class OrderImport : public testing::Test {
  protected:
    std::string Import(const std::string& text, std::vector<IgnoreAnswer> answers = {}) {
        WriteBytes(textPath, text);
        asked.clear();
        return core::ImportOrderFromText(textPath, "", dir.File("Zetrovo.ini"),
                                         dir.File("price.zv"), [&](const std::string& question) {
                                             asked.push_back(question);
                                             if (answers.empty()) return IgnoreAnswer::No;
                                             IgnoreAnswer a = answers.front();
                                             answers.erase(answers.begin());
                                             return a;
                                         });
    }
    TempFolder dir;
    std::string textPath = dir.File("order.txt");
    std::vector<std::string> asked;
};

TEST_F(OrderImport, StoresValuesAsTheTextHoldsThem) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"A1\t3\r\nB2\t-4\r\n", {"A1|3", "B2|-4"}},
        {"A1\t3\tignored\textra\r\n", {"A1|3"}},
        {"A1\r\n\t7", {"A1|0", "|7"}},  // missing values stay empty, reading as 0
        {"\r\n", {}},
        {"123456789012345678901234\t1\r\n", {"12345678901234567890|1"}},  // code cut to 20
        {"X\t 12\r\n", {"X|12"}},                                         // leading blanks
        {"A\t1\r\n\r\n \t \r\nB\t2\r\n\r\n", {"A|1", "B|2"}},  // blank lines are no lines
        {"\r\n\r\n\t\r\n", {}},
    };
    for (const Case& c : cases) {
        std::string order = Import(c.text);
        EXPECT_EQ(OrderLines(order), c.lines) << testing::PrintToString(c.text);
        EXPECT_TRUE(asked.empty());
    }
}

TEST_F(OrderImport, ConversionQuestionYesNoAll) {
    const std::string text = "A\tx\r\nB\ty\r\nC\t5\r\n";
    std::string order = Import(text, {IgnoreAnswer::Yes, IgnoreAnswer::Yes});
    EXPECT_EQ(OrderLines(order), (std::vector<std::string>{"A|0", "B|0", "C|5"}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0],
              "Error during insert value:\n'x' is not a valid integer value for field 'KOL'\n\n"
              "Ignore error?");

    order = Import(text, {IgnoreAnswer::All});
    EXPECT_EQ(OrderLines(order).size(), 3u);
    EXPECT_EQ(asked.size(), 1u);

    // No stops the import and leaves the order there was.
    const std::string before = ReadBytes(order);
    EXPECT_THROW(Import(text, {IgnoreAnswer::No}), core::ImportStopped);
    EXPECT_EQ(ReadBytes(order), before);
}

// An order is replaced only by a complete one: a text that is missing, does
// not convert or is no text leaves the old order whole, and nothing else
// beside it.
TEST_F(OrderImport, AFailedImportKeepsTheOrderOfTheSameName) {
    const std::string order = Import("A\t1\r\nB\t2\r\nC\t3\r\n");
    const std::string before = ReadBytes(order);
    struct Case {
        const char* what;
        std::optional<std::string> text;
    } cases[] = {
        {"missing", std::nullopt},
        {"a value that does not convert", std::string("358692\tx\r\n")},
        {"a NUL line", std::string("358692\t1\r\n\0\r\n", 12)},
        {"a lone CR", std::string("358692\t1\r358692\t2\r\n")},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(textPath);
        if (c.text) WriteBytes(textPath, *c.text);
        EXPECT_ANY_THROW(core::ImportOrderFromText(textPath, "", dir.File("Zetrovo.ini"),
                                                   dir.File("price.zv"), {}))
            << c.what;
        EXPECT_EQ(ReadBytes(order), before) << c.what;
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            names.insert(entry.path().filename().string());
        names.erase("order.txt");
        EXPECT_EQ(names, std::set<std::string>{"order.zv"}) << c.what;
    }
}

TEST_F(OrderImport, StoppedImportLeavesTheTableFileAsItWas) {
    std::string order = Import("A\t1\r\nB\t2\r\n");
    std::string before = ReadBytes(order);
    WriteBytes(textPath, "C\t3\r\nD\r4\r\n");
    EXPECT_THROW(core::ImportTextIntoTable(order, textPath, {}), core::TextFormatError);
    EXPECT_EQ(ReadBytes(order), before);
    WriteBytes(textPath, "C\tbad\r\n");
    EXPECT_THROW(core::ImportTextIntoTable(order, textPath, {}), core::ImportStopped);
    EXPECT_EQ(ReadBytes(order), before);
}

TEST_F(OrderImport, ExportThenImportReadsTheLabelLineAsARecord) {
    std::string order = Import("P1\t2\r\nP2\t10\r\n");
    std::string exported = dir.File("export.txt");
    core::ExportTableToText(order, exported);
    EXPECT_EQ(ReadBytes(exported), "ID\tKOL\r\nP1\t2\r\nP2\t10\r\n");
    platform::Platform& os = platform::CurrentPlatform();
    EXPECT_EQ(os.ModificationTime(exported), os.ModificationTime(order));

    std::string back = dir.File("back.zv");
    textPath = exported;
    EXPECT_EQ(
        core::ImportOrderFromText(exported, back, dir.File("Zetrovo.ini"), dir.File("price.zv"),
                                  [&](const std::string& q) {
                                      asked.push_back(q);
                                      return IgnoreAnswer::Yes;
                                  }),
        back);
    EXPECT_EQ(OrderLines(back), (std::vector<std::string>{"ID|0", "P1|2", "P2|10"}));
    EXPECT_EQ(asked.size(), 1u);
}

// An empty table file with the given fields (texts of 10 bytes).
void WriteEmptyTable(const std::string& path,
                     const std::vector<std::pair<const char*, ridov::DataType>>& fields) {
    ridov::TRidovTable t;
    for (const auto& [name, type] : fields)
        t.Defs().Add(name, type, type == ridov::DataType::String ? 10 : 0);
    t.Open();
    t.SaveToFile(path);
}

// The records as "<ID>|<field>", a null value as "-".
std::vector<std::string> Rows(const std::string& path, const char* field) {
    ridov::TRidovTable t;
    t.SetTableName(path);
    t.Open();
    std::vector<std::string> rows;
    for (t.First(); !t.Eof(); t.Next()) {
        ridov::Field& value = t.FieldByName(field);
        rows.push_back(t.FieldByName("ID").AsString() + "|" +
                       (value.IsNull() ? "-" : value.AsString()));
    }
    return rows;
}

// Answers every value question with Yes and keeps the questions.
core::AskIgnoreError SkipEach(std::vector<std::string>& asked) {
    return [&asked](const std::string& question) {
        asked.push_back(question);
        return IgnoreAnswer::Yes;
    };
}

// A table with a field the direct image path does not fill (a date) is
// filled record by record: values, questions and a stop as for any table.
TEST(TextImport, ATableWithADateFieldIsFilledRecordByRecord) {
    TempFolder dir;
    const std::string table = dir.File("dated.zv");
    WriteEmptyTable(table, {{"ID", ridov::DataType::String}, {"D", ridov::DataType::Date}});
    WriteBytes(dir.File("d.txt"), "A\t01.02.2026\r\nB\tbad\r\nC\t\r\n");
    std::vector<std::string> asked;
    core::ImportTextIntoTable(table, dir.File("d.txt"), SkipEach(asked));
    EXPECT_EQ(Rows(table, "D"), (std::vector<std::string>{"A|01.02.2026", "B|-", "C|-"}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("'bad'"), std::string::npos) << asked[0];

    const std::string before = ReadBytes(table);
    EXPECT_THROW(core::ImportTextIntoTable(table, dir.File("d.txt"), {}), core::ImportStopped);
    EXPECT_EQ(ReadBytes(table), before);
}

// A number beyond any price (whose sums would print as "INF") is refused
// like one that is no number, whichever way the table is filled; a negative
// price is the wholesaler's business and stays. A refused value is left
// empty, which a price reads as 0.
TEST(TextImport, NumbersBeyondAnyPriceAreRefused) {
    for (const bool recordByRecord : {false, true}) {
        TempFolder dir;
        const std::string table = dir.File("price.zv");
        std::vector<std::pair<const char*, ridov::DataType>> fields = {
            {"ID", ridov::DataType::String}, {"CENA", ridov::DataType::Float}};
        if (recordByRecord) fields.emplace_back("D", ridov::DataType::Date);
        WriteEmptyTable(table, fields);
        WriteBytes(dir.File("p.txt"), "A\t1,797E308\r\nB\t-5,5\r\nC\t-1E16\r\nD\t1E15\r\n");
        std::vector<std::string> asked;
        core::ImportPriceListIntoTable(table, dir.File("p.txt"), SkipEach(asked));
        EXPECT_EQ(Rows(table, "CENA"), (std::vector<std::string>{"A|0", "B|-5,5", "C|0", "D|1E15"}))
            << recordByRecord;
        ASSERT_EQ(asked.size(), 2u) << recordByRecord;
        EXPECT_NE(asked[0].find("'1,797E308'"), std::string::npos) << asked[0];
    }
}

TEST(CopyFileDate, SetsTheTimeOfAReadOnlyFileAndKeepsItReadOnly) {
    TempFolder dir;
    std::string source = dir.File("a.txt"), target = dir.File("b.zv");
    WriteBytes(source, "a");
    WriteBytes(target, "b");
    platform::Platform& os = platform::CurrentPlatform();
    ASSERT_TRUE(os.SetModificationTime(source, 1273017600));  // 2010-05-05
    ::chmod(target.c_str(), 0444);
    core::CopyFileDate(source, target);
    EXPECT_EQ(os.ModificationTime(target), std::optional<int64_t>(1273017600));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

}  // namespace
