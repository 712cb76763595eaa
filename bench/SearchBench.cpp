// The catalog search field over a generated 1,000,000-record catalog: the
// index built at the first search (time, and its memory beside what the
// opened catalog takes), and each keystroke of typed texts until the grid is
// painted again; beside it, SQLite in memory on the same rows and the same
// texts in the same forms, with what SQLite does best for them: an FTS5
// trigram index over the codes in code form (a substring match, LIKE for
// fewer than three characters) and an FTS5 unicode61 index over the name
// words with prefix queries, a page of 40 rows ordered by name.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QLineEdit>
#include <QSignalBlocker>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/CatalogFolder.h"
#include "core/CatalogSearch.h"
#include "core/DataModule.h"
#include "core/SearchKeys.h"
#include "engine/text/Win1251.h"
#include "orders/CatalogView.h"
#include "ui/DataGrid.h"

namespace {

const bench_support::CatalogFolder& Folder() {
    static bench_support::CatalogFolder folder("/tmp/zvsearchbench.XXXXXX");
    return folder;
}

// Resident bytes of the process.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096.0;
}

struct Catalog {
    core::DataModule dm{QString::fromStdString(Folder().dir)};
    orders::CatalogView view{dm};
    double catalogBytes = 0;
    Catalog() {
        view.resize(1200, 700);
        view.show();
        const double before = ResidentBytes();
        if (!view.OpenCatalog(QString::fromStdString(Folder().path)))
            throw std::runtime_error("no catalog");
        catalogBytes = ResidentBytes() - before;
    }
    void Paint() { benchmark::DoNotOptimize(view.grab()); }
};

Catalog& SharedCatalog() {
    static Catalog catalog;
    return catalog;
}

// Texts as typed, keystroke by keystroke, and a few whole ones.
const std::vector<std::string>& Keystrokes() {
    static const std::vector<std::string> texts = {
        "4",        "45",    "452",        "4520",   "45204",  "452041",
        "ф",        "фи",    "фил",        "филь",   "фильтр", "масл фильтр",
        "W 712/75", "W7127", "фильтр W71", "abkmnh", "zzzzzz"};
    return texts;
}

void BM_SearchIndexBuild(benchmark::State& state) {
    Catalog& catalog = SharedCatalog();
    ridov::TRidovCursor& store = *catalog.dm.vtPrice.Cursor();
    size_t bytes = 0;
    for (auto _ : state) {
        core::CatalogSearchIndex index(store);
        bytes = index.MemoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["index_MB"] = double(bytes) / 1e6;
    state.counters["catalog_MB"] = catalog.catalogBytes / 1e6;
    state.counters["share_pct"] = 100.0 * double(bytes) / catalog.catalogBytes;
}
BENCHMARK(BM_SearchIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// The index's part of a keystroke: the records a text finds.
void BM_SearchFind(benchmark::State& state) {
    Catalog& catalog = SharedCatalog();
    static const core::CatalogSearchIndex index(*catalog.dm.vtPrice.Cursor());
    const std::string typed = text::Utf8ToCp1251(Keystrokes()[size_t(state.range(0))]);
    size_t found = 0;
    for (auto _ : state) found = index.Find(typed).size();
    state.counters["found"] = double(found);
    state.SetLabel(Keystrokes()[size_t(state.range(0))]);
}
BENCHMARK(BM_SearchFind)->DenseRange(0, 16)->Unit(benchmark::kMillisecond)->MinTime(0.2);

// One keystroke: the search, the view rebuilt in name order with the best
// hit current, the grid painted.
void BM_SearchKeystrokeToPaintedGrid(benchmark::State& state) {
    Catalog& catalog = SharedCatalog();
    const std::string& typed = Keystrokes()[size_t(state.range(0))];
    QLineEdit& edit = *catalog.view.SearchEdit();
    {
        const QSignalBlocker quiet(edit);
        edit.setText(QString::fromStdString(typed));
    }
    catalog.view.RunSearch();  // the first search of the run builds the index
    for (auto _ : state) {
        catalog.view.RunSearch();
        catalog.Paint();
    }
    state.counters["shown"] = double(catalog.dm.vtPrice.RecordCount());
    state.SetLabel(typed);
}
BENCHMARK(BM_SearchKeystrokeToPaintedGrid)
    ->DenseRange(0, 16)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3);

// ---- SQLite ----

void Check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

struct SqliteCatalog {
    sqlite3* db = nullptr;
    double buildMs = 0;
    SqliteCatalog() {
        Catalog& catalog = SharedCatalog();
        ridov::TRidovTable& t = catalog.dm.vtPrice;
        // Every product, whatever an earlier benchmark left in the field.
        catalog.view.SearchEdit()->clear();
        catalog.view.RunSearch();
        Check(db, sqlite3_open(":memory:", &db));
        Check(db, sqlite3_exec(db,
                               "CREATE TABLE p(id TEXT, codes TEXT, name TEXT);"
                               "CREATE VIRTUAL TABLE c USING fts5(codes, tokenize='trigram', "
                               "content='p', content_rowid='rowid');"
                               "CREATE VIRTUAL TABLE n USING fts5(name, content='p', "
                               "content_rowid='rowid');",
                               nullptr, nullptr, nullptr));
        sqlite3_stmt* insert = nullptr;
        Check(db, sqlite3_prepare_v2(db, "INSERT INTO p VALUES(?1, ?2, ?3)", -1, &insert, nullptr));
        const auto start = std::chrono::steady_clock::now();
        Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
        for (t.First(); !t.Eof(); t.Next()) {
            // The same forms the search compares: codes in code form, name
            // words as word keys.
            std::string codes;
            for (const char* field : {"ID", "ARTIKUL", "ARTIKUL0"})
                codes += core::SearchCodeKey(t.FieldByName(field).AsString()) + " ";
            std::string name;
            for (const std::string& word : core::SearchWordKeys(t.FieldByName("NAME").AsString()))
                name += word + " ";
            const std::string id = t.FieldByName("ID").AsString();
            const std::string utfCodes = text::Cp1251ToUtf8(codes);
            const std::string utfName = text::Cp1251ToUtf8(name);
            sqlite3_bind_text(insert, 1, id.c_str(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, utfCodes.c_str(), int(utfCodes.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, utfName.c_str(), int(utfName.size()), SQLITE_TRANSIENT);
            Check(db, sqlite3_step(insert));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Check(db, sqlite3_exec(db,
                               "INSERT INTO c(c) VALUES('rebuild');"
                               "INSERT INTO n(n) VALUES('rebuild'); COMMIT",
                               nullptr, nullptr, nullptr));
        buildMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    ~SqliteCatalog() { sqlite3_close(db); }
};

SqliteCatalog& SharedSqlite() {
    static SqliteCatalog sqlite;
    return sqlite;
}

// The FTS5 query texts of a typed text: the whole text in code form against
// the codes, every word's key as a prefix against the names.
void BM_SqliteSearchKeystroke(benchmark::State& state) {
    SqliteCatalog& sqlite = SharedSqlite();
    const std::string typed = text::Utf8ToCp1251(Keystrokes()[size_t(state.range(0))]);
    const std::string code = text::Cp1251ToUtf8(core::SearchCodeKey(typed));
    std::string names;
    for (const std::string& word : core::SearchWordKeys(typed))
        names += (names.empty() ? "\"" : " \"") + text::Cp1251ToUtf8(word) + "\"*";
    // Trigrams need three characters; shorter codes by LIKE at the start.
    const std::string codeMatch =
        code.size() >= 3 ? "SELECT rowid FROM c WHERE c MATCH '\"' || ?1 || '\"'"
                         : "SELECT rowid FROM p WHERE codes LIKE ?1 || '%' OR codes LIKE '% ' || "
                           "?1 || '%'";
    const std::string sql = "SELECT id, name FROM p WHERE rowid IN (" + codeMatch +
                            " UNION SELECT rowid FROM n WHERE n MATCH ?2) ORDER BY name LIMIT 40";
    sqlite3_stmt* query = nullptr;
    Check(sqlite.db, sqlite3_prepare_v2(sqlite.db, sql.c_str(), -1, &query, nullptr));
    int rows = 0;
    for (auto _ : state) {
        sqlite3_bind_text(query, 1, code.c_str(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_text(query, 2, names.c_str(), int(names.size()), SQLITE_STATIC);
        rows = 0;
        while (sqlite3_step(query) == SQLITE_ROW) ++rows;
        sqlite3_reset(query);
    }
    sqlite3_finalize(query);
    state.counters["page_rows"] = rows;
    state.counters["fts_build_ms"] = sqlite.buildMs;
    state.SetLabel(Keystrokes()[size_t(state.range(0))]);
}
BENCHMARK(BM_SqliteSearchKeystroke)->DenseRange(0, 16)->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace

int main(int argc, char** argv) {
    return bench_support::RunQtBenchmarks(argc, argv);
}
