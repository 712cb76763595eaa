#include "core/CatalogSearch.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#include "core/SearchKeys.h"
#include "engine/dataset/RidovTable.h"
#include "engine/storage/RidovCursor.h"

namespace core {

namespace {

constexpr const char* kCodeFields[] = {"ID", "ARTIKUL", "ARTIKUL0"};
constexpr const char* kNameField = "NAME";
// What a code starts after, for the pair of its first character.
constexpr char kCodeEnd = '\n';
// A typed code this long or longer is looked for anywhere in a code.
constexpr size_t kFragmentLength = 3;

uint64_t PairBit(char a, char b) {
    const uint32_t mixed = uint32_t(static_cast<unsigned char>(a)) * 0x9E3779B1u ^
                           uint32_t(static_cast<unsigned char>(b)) * 0x85EBCA77u;
    return uint64_t(1) << (mixed >> 26);
}

// The pairs every code a key finds must hold.
uint64_t KeyPairs(std::string_view key) {
    uint64_t mask = 0;
    if (key.size() < kFragmentLength && !key.empty()) mask |= PairBit(kCodeEnd, key[0]);
    for (size_t i = 1; i < key.size(); ++i) mask |= PairBit(key[i - 1], key[i]);
    return mask;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\xA0';
}

// Interns words as numbers in the order they are first seen.
class WordTable {
  public:
    uint32_t Intern(std::string_view word) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        const uint64_t hash = Hash(word);
        for (size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[at];
            if (slot.id == kEmpty) {
                slot = {hash, uint32_t(count_)};
                starts_.push_back(uint32_t(bytes_.size()));
                bytes_.append(word);
                return uint32_t(count_++);
            }
            if (slot.hash == hash && Word(slot.id) == word) return slot.id;
        }
    }
    size_t Count() const { return count_; }
    std::string_view Word(uint32_t id) const {
        const uint32_t end = id + 1 < starts_.size() ? starts_[id + 1] : uint32_t(bytes_.size());
        return std::string_view(bytes_).substr(starts_[id], end - starts_[id]);
    }

  private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        uint64_t hash = 0;
        uint32_t id = kEmpty;
    };
    static uint64_t Hash(std::string_view word) {
        uint64_t h = 14695981039346656037ull;
        for (char c : word) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    void Grow() {
        std::vector<Slot> old(std::max<size_t>(1 << 12, slots_.size() * 2));
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.id == kEmpty) continue;
            size_t at = slot.hash & (slots_.size() - 1);
            while (slots_[at].id != kEmpty) at = (at + 1) & (slots_.size() - 1);
            slots_[at] = slot;
        }
    }
    std::vector<Slot> slots_;
    std::string bytes_;
    std::vector<uint32_t> starts_;
    size_t count_ = 0;
};

// The code form of one character, 0 for one a code drops.
char CodeChar(char c) {
    const std::string key = SearchCodeKey(std::string_view(&c, 1));
    return key.empty() ? 0 : key[0];
}

const std::array<char, 256>& CodeChars() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 256; ++c) t[size_t(c)] = CodeChar(static_cast<char>(c));
        return t;
    }();
    return table;
}

}  // namespace

struct CatalogSearchIndex::Query {
    std::string whole;  // the whole text in code form
    uint64_t wholePairs = 0;
    struct Word {
        // Per piece of the word's name form, the numbers of the words it
        // begins: [first, last).
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        bool nameImpossible = false;  // a piece begins no word at all
        bool codeLike = false;        // holds a digit: may be found in a code
        std::string code;
        uint64_t codePairs = 0;
    };
    std::vector<Word> words;
};

CatalogSearchIndex::CatalogSearchIndex(const ridov::TRidovCursor& store)
    : storeIdentity_(store.Identity()),
      storeChanges_(store.ChangeCount()),
      nodeCount_(store.Nodes().size()) {
    const ridov::NodeList& nodes = store.Nodes();
    std::vector<const ridov::TRidovField*> codeFields;
    for (const char* name : kCodeFields)
        if (const ridov::TRidovField* field = store.FindField(name)) codeFields.push_back(field);
    const ridov::TRidovField* nameField = store.FindField(kNameField);
    const auto& codeChars = CodeChars();

    records_.reserve(nodes.size());
    codeStart_.reserve(nodes.size() + 1);
    codePairs_.reserve(nodes.size());
    nameStart_.reserve(nodes.size() + 1);
    WordTable table;
    std::string scratch;
    std::string word;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ridov::RecordNode* node = nodes[i];
        if (!node->IsLive()) continue;
        records_.push_back(uint32_t(i));
        const size_t recordStart = codes_.size();
        codeStart_.push_back(uint32_t(recordStart));
        uint64_t pairs = 0;
        for (const ridov::TRidovField* field : codeFields) {
            const std::string_view value = store.ValueText(*field, node->values, scratch);
            const size_t keyStart = codes_.size();
            for (char c : value)
                if (const char k = codeChars[static_cast<unsigned char>(c)]) codes_ += k;
            const std::string_view key(codes_.data() + keyStart, codes_.size() - keyStart);
            // A record's codes are often one code written twice (ARTIKUL0
            // is ARTIKUL without punctuation): kept once.
            std::string_view earlier(codes_.data() + recordStart, keyStart - recordStart);
            bool repeated = false;
            while (!repeated && !earlier.empty()) {
                const size_t end = earlier.find(kCodeEnd);
                repeated = earlier.substr(0, end) == key;
                earlier.remove_prefix(end + 1);
            }
            if (key.empty() || repeated) {
                codes_.resize(keyStart);
                continue;
            }
            pairs |= PairBit(kCodeEnd, key[0]);
            for (size_t k = 1; k < key.size(); ++k) pairs |= PairBit(key[k - 1], key[k]);
            codes_ += kCodeEnd;
        }
        codePairs_.push_back(pairs);
        nameStart_.push_back(uint32_t(nameWords_.size()));
        if (nameField == nullptr) continue;
        const std::string_view name = store.ValueText(*nameField, node->values, scratch);
        auto take = [&] {
            if (word.empty()) return;
            const std::vector<std::string> keys = SearchWordKeys(word);
            for (const std::string& key : keys) nameWords_.push_back(table.Intern(key));
            word.clear();
        };
        for (char c : name) {
            if (IsSearchLetterOrDigit(c)) {
                word += c;
            } else {
                take();
            }
        }
        take();
    }
    codeStart_.push_back(uint32_t(codes_.size()));
    nameStart_.push_back(uint32_t(nameWords_.size()));

    // Numbers in the words' sorted order, so that the words a typed word
    // begins are one range of numbers.
    std::vector<uint32_t> order(table.Count());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return table.Word(a) < table.Word(b); });
    std::vector<uint32_t> number(order.size());
    wordStart_.reserve(order.size() + 1);
    for (size_t i = 0; i < order.size(); ++i) {
        number[order[i]] = uint32_t(i);
        wordStart_.push_back(uint32_t(words_.size()));
        words_.append(table.Word(order[i]));
    }
    wordStart_.push_back(uint32_t(words_.size()));
    for (uint32_t& id : nameWords_) id = number[id];
    codes_.shrink_to_fit();
    nameWords_.shrink_to_fit();
}

bool CatalogSearchIndex::Describes(const ridov::TRidovCursor& store) const {
    return store.Identity() == storeIdentity_ && store.ChangeCount() == storeChanges_ &&
           store.Nodes().size() == nodeCount_;
}

size_t CatalogSearchIndex::MemoryBytes() const {
    return records_.capacity() * 4 + codes_.capacity() + codeStart_.capacity() * 4 +
           codePairs_.capacity() * 8 + words_.capacity() + wordStart_.capacity() * 4 +
           nameWords_.capacity() * 4 + nameStart_.capacity() * 4;
}

bool CatalogSearchIndex::CodeRank(uint32_t record, std::string_view key, uint64_t pairs,
                                  SearchRank& rank) const {
    if ((codePairs_[record] & pairs) != pairs) return false;
    std::string_view codes(codes_.data() + codeStart_[record],
                           codeStart_[record + 1] - codeStart_[record]);
    bool found = false;
    while (!codes.empty()) {
        const size_t end = codes.find(kCodeEnd);
        const std::string_view code = codes.substr(0, end);
        codes.remove_prefix(end + 1);
        SearchRank here;
        if (code.size() == key.size() && code == key) {
            rank = SearchRank::EqualCode;
            return true;
        }
        if (code.substr(0, key.size()) == key) {
            here = SearchRank::CodeStart;
        } else if (key.size() >= kFragmentLength && code.find(key) != std::string_view::npos) {
            here = SearchRank::CodeFragment;
        } else {
            continue;
        }
        if (!found || here < rank) rank = here;
        found = true;
    }
    return found;
}

std::vector<SearchHit> CatalogSearchIndex::Find(std::string_view text) const {
    Query query;
    query.whole = SearchCodeKey(text);
    query.wholePairs = KeyPairs(query.whole);
    bool wordsPossible = true;
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        size_t end = at;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        const std::string_view typed = text.substr(at, end - at);
        at = end;
        const std::vector<std::string> pieces = SearchWordKeys(typed);
        if (pieces.empty()) continue;
        Query::Word word;
        for (const std::string& piece : pieces) {
            auto wordAt = [&](uint32_t i) {
                return std::string_view(words_).substr(wordStart_[i],
                                                       wordStart_[i + 1] - wordStart_[i]);
            };
            const uint32_t count = uint32_t(wordStart_.size() - 1);
            uint32_t lo = 0, hi = count;
            while (lo < hi) {
                const uint32_t mid = lo + (hi - lo) / 2;
                if (wordAt(mid) < piece)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            uint32_t last = lo;
            hi = count;
            while (last < hi) {
                const uint32_t mid = last + (hi - last) / 2;
                if (wordAt(mid).substr(0, piece.size()) == piece)
                    last = mid + 1;
                else
                    hi = mid;
            }
            if (lo == last) word.nameImpossible = true;
            word.ranges.emplace_back(lo, last);
        }
        word.codeLike =
            std::any_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (word.codeLike) {
            word.code = SearchCodeKey(typed);
            word.codePairs = KeyPairs(word.code);
        }
        if (word.nameImpossible && !word.codeLike) wordsPossible = false;
        query.words.push_back(std::move(word));
    }
    if (query.words.empty()) wordsPossible = false;

    std::vector<SearchHit> hits;
    if (query.whole.empty() && !wordsPossible) return hits;
    for (uint32_t r = 0; r < records_.size(); ++r) {
        SearchRank rank;
        if (!query.whole.empty() && CodeRank(r, query.whole, query.wholePairs, rank)) {
            hits.push_back({records_[r], rank});
            continue;
        }
        if (!wordsPossible) continue;
        const uint32_t* first = nameWords_.data() + nameStart_[r];
        const uint32_t* last = nameWords_.data() + nameStart_[r + 1];
        bool all = true;
        for (const Query::Word& word : query.words) {
            bool named = !word.nameImpossible;
            for (size_t p = 0; named && p < word.ranges.size(); ++p) {
                const auto [lo, hi] = word.ranges[p];
                named = std::any_of(
                    first, last, [lo = lo, hi = hi](uint32_t id) { return id >= lo && id < hi; });
            }
            SearchRank ignored;
            if (!named && !(word.codeLike && CodeRank(r, word.code, word.codePairs, ignored))) {
                all = false;
                break;
            }
        }
        if (all) hits.push_back({records_[r], SearchRank::Name});
    }
    return hits;
}

CatalogSearch::Outcome CatalogSearch::Apply(ridov::TRidovTable& table, std::string_view text) {
    Outcome outcome;
    ridov::TRidovCursor* store = table.Cursor();
    const bool searching =
        std::any_of(text.begin(), text.end(), [](char c) { return IsSearchLetterOrDigit(c); });
    if (store == nullptr || !table.Active() || !searching) {
        table.SetMarkFilter(0, 0);
        return outcome;
    }
    if (!index_ || !index_->Describes(*store)) {
        index_ = std::make_unique<CatalogSearchIndex>(*store);
        mark_ = 0;
    }
    std::vector<SearchHit> hits = index_->Find(text);
    if (hits.empty()) {
        const std::string other = OtherLayout(text);
        if (other != text) {
            hits = index_->Find(other);
            if (!hits.empty()) outcome.shownFor = other;
        }
    }
    const ridov::NodeList& nodes = store->Nodes();
    // Two marks a search: the hits, and the best of them. Marks of earlier
    // searches stay on their records until the marks run out.
    if (mark_ == 0 || mark_ + 3 > UINT8_MAX) {
        for (ridov::RecordNode* node : nodes) node->mark = 0;
        mark_ = 1;
    } else {
        mark_ = uint8_t(mark_ + 2);
    }
    SearchRank best = SearchRank::Name;
    for (const SearchHit& hit : hits) best = std::min(best, hit.rank);
    for (const SearchHit& hit : hits)
        nodes[hit.record]->mark = hit.rank == best ? uint8_t(mark_ + 1) : mark_;
    if (!table.Filtered()) table.SetFiltered(true);
    table.SetMarkFilter(mark_, uint8_t(mark_ + 1));
    const ridov::NodeList& view = table.View();
    for (size_t row = 0; row < view.size(); ++row) {
        if (view[row]->mark != mark_ + 1) continue;
        table.First();
        table.MoveBy(int(row));
        break;
    }
    outcome.found = hits.size();
    return outcome;
}

}  // namespace core
