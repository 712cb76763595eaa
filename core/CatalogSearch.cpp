#include "core/CatalogSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <numeric>
#include <utility>

#include "core/SearchKeys.h"
#include "engine/dataset/RidovTable.h"
#include "engine/storage/RidovCursor.h"
#include "engine/storage/RunTogether.h"

namespace core {

namespace {

constexpr const char* kCodeFields[] = {"ID", "ARTIKUL", "ARTIKUL0"};
constexpr const char* kNameField = "NAME";
// In the codes text: what comes before every code, and before every
// record's codes (and after the last record's).
constexpr char kCodeStart = '\n';
constexpr char kRecordStart = '\x01';
// A typed code this long or longer is looked for anywhere in a code.
constexpr size_t kFragmentLength = 3;
// Bytes after the codes text's end mark.
constexpr size_t kTailRoom = 8;
// Records between two checkpoints of the codes text.
constexpr uint32_t kCheckpoint = 64;
// At most this many words of a text count (a bit each).
constexpr size_t kMostWords = 64;

// A record's hit, or a better rank for the record the last hit was of.
void AddHit(std::vector<SearchHit>& hits, uint32_t record, SearchRank rank) {
    if (!hits.empty() && hits.back().record == record) {
        hits.back().rank = std::min(hits.back().rank, rank);
    } else {
        hits.push_back({record, rank});
    }
}

// The rank of a key of `size` characters found at `at` of the codes text,
// at a code's start or not.
SearchRank RankAt(const char* text, size_t at, size_t size, bool start) {
    if (!start) return SearchRank::CodeFragment;
    const char after = text[at + size];
    return after == kCodeStart || after == kRecordStart ? SearchRank::EqualCode
                                                        : SearchRank::CodeStart;
}

// Where `needle` first lies in text[from, to), or npos.
size_t FindBytes(const char* text, size_t from, size_t to, std::string_view needle) {
#if defined(__GLIBC__)
    const void* found = memmem(text + from, to - from, needle.data(), needle.size());
    return found == nullptr ? std::string_view::npos
                            : size_t(static_cast<const char*>(found) - text);
#else
    const size_t found = std::string_view(text + from, to - from).find(needle);
    return found == std::string_view::npos ? found : from + found;
#endif
}

// Eight bytes of the text at `at`, as one number.
uint64_t EightBytes(const char* at) {
    uint64_t chunk;
    std::memcpy(&chunk, at, 8);
    return chunk;
}

// The high bit of each byte of `chunk` that is `c`, and only those: such a
// byte becomes zero, and a zero byte gets its high bit set.
uint64_t BytesEqual(uint64_t chunk, char c) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t x = chunk ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// How many bytes BytesEqual marked: a one in each, summed into the top byte.
uint32_t MarkedBytes(uint64_t bits) {
    return uint32_t(((bits >> 7) * 0x0101010101010101ull) >> 56);
}

// How many record starts lie in [from, to): eight bytes a step.
size_t CountRecordStarts(const char* from, const char* to) {
    size_t count = 0;
    for (; from + 8 <= to; from += 8)
        count += MarkedBytes(BytesEqual(EightBytes(from), kRecordStart));
    for (; from < to; ++from) count += *from == kRecordStart ? 1 : 0;
    return count;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\xA0';
}

// Interns words as numbers in the order they are first seen. A slot holds
// where its word lies, so that a probe reads the slot and, only when the
// hashes agree, the word.
class WordTable {
  public:
    uint32_t Intern(std::string_view word) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        const uint64_t hash = Hash(word);
        for (size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[at];
            if (slot.id == kEmpty) {
                slot = {hash, uint32_t(bytes_.size()), uint32_t(word.size()), uint32_t(count_)};
                starts_.push_back(uint32_t(bytes_.size()));
                bytes_.append(word);
                return uint32_t(count_++);
            }
            if (slot.hash == hash && slot.size == word.size() &&
                std::memcmp(bytes_.data() + slot.start, word.data(), word.size()) == 0)
                return slot.id;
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
        uint32_t start = 0;
        uint32_t size = 0;
        uint32_t id = kEmpty;
    };
    // Eight bytes a step: names are long and a catalog has a million.
    static uint64_t Hash(std::string_view word) {
        uint64_t h = word.size() * 0x9E3779B97F4A7C15ull;
        size_t at = 0;
        for (; at + 8 <= word.size(); at += 8) {
            uint64_t chunk;
            std::memcpy(&chunk, word.data() + at, 8);
            h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        uint64_t tail = 0;
        std::memcpy(&tail, word.data() + at, word.size() - at);
        h = (h ^ tail) * 0x94D049BB133111EBull;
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

}  // namespace

struct CatalogSearchIndex::Query {
    std::string whole;  // the whole text in code form
    struct Word {
        // Per piece of the word's name form, the numbers of the words it
        // begins: [first, last).
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        bool nameImpossible = false;  // a piece begins no word at all
        std::string code;             // set when the word holds a digit
    };
    std::vector<Word> words;
};

namespace {

// What one piece of the records gives the index, built beside the others.
struct IndexPiece {
    std::string codes;
    std::vector<uint32_t> checkpoints;  // in `codes`
    std::vector<uint32_t> nameOf;       // numbers into `names`
    WordTable names;
    WordTable words;
    std::vector<uint32_t> nameStart;  // per name of `names`, into nameWords
    std::vector<uint32_t> nameWords;  // numbers into `words`
};

void BuildPiece(const ridov::TRidovCursor& store, size_t first, size_t last, IndexPiece& piece) {
    const ridov::NodeList& nodes = store.Nodes();
    std::vector<const ridov::TRidovField*> codeFields;
    for (const char* name : kCodeFields)
        if (const ridov::TRidovField* field = store.FindField(name)) codeFields.push_back(field);
    const ridov::TRidovField* nameField = store.FindField(kNameField);
    const auto& codeChars = SearchCodeChars();
    std::string& codes = piece.codes;
    codes.reserve((last - first) * 20);
    piece.nameOf.reserve(last - first);
    std::string scratch;
    // The store keeps one copy of a text that many records share: a name
    // met again at the same place is the same name, without a lookup.
    struct Seen {
        const char* data = nullptr;
        size_t size = 0;
        uint32_t number = 0;
    };
    std::vector<Seen> seen(size_t(1) << 14);
    for (size_t i = first; i < last; ++i) {
        const ridov::RecordNode* node = nodes[i];
        if (i % kCheckpoint == 0) piece.checkpoints.push_back(uint32_t(codes.size()));
        const size_t recordStart = codes.size();
        codes += kRecordStart;
        const bool live = node->IsLive();
        for (const ridov::TRidovField* field : codeFields) {
            if (!live) break;
            const std::string_view value = store.ValueText(*field, node->values, scratch);
            const size_t keyStart = codes.size();
            codes += kCodeStart;
            for (char c : value)
                if (const unsigned char k = codeChars[static_cast<unsigned char>(c)])
                    codes += char(k);
            const std::string_view key(codes.data() + keyStart, codes.size() - keyStart);
            // A record's codes are often one code written twice (ARTIKUL0
            // is ARTIKUL without punctuation): kept once.
            const std::string_view earlier(codes.data() + recordStart + 1,
                                           keyStart - recordStart - 1);
            bool repeated = key.size() == 1;
            for (size_t at = 0; !repeated && at < earlier.size();) {
                size_t end = earlier.find(kCodeStart, at + 1);
                if (end == std::string_view::npos) end = earlier.size();
                repeated = earlier.substr(at, end - at) == key;
                at = end;
            }
            if (repeated) codes.resize(keyStart);
        }
        // A name is read into words once for all the records that have it.
        const std::string_view name = live && nameField
                                          ? store.ValueText(*nameField, node->values, scratch)
                                          : std::string_view();
        Seen& place = seen[(reinterpret_cast<uintptr_t>(name.data()) >> 3) & (seen.size() - 1)];
        if (place.data == name.data() && place.size == name.size() && !name.empty()) {
            piece.nameOf.push_back(place.number);
            continue;
        }
        const size_t before = piece.names.Count();
        const uint32_t number = piece.names.Intern(name);
        piece.nameOf.push_back(number);
        if (live && nameField != nullptr && name.data() != scratch.data())
            place = {name.data(), name.size(), number};
        if (piece.names.Count() == before) continue;
        piece.nameStart.push_back(uint32_t(piece.nameWords.size()));
        for (const std::string& key : SearchWordKeys(name))
            piece.nameWords.push_back(piece.words.Intern(key));
    }
    piece.nameStart.push_back(uint32_t(piece.nameWords.size()));
}

}  // namespace

CatalogSearchIndex::CatalogSearchIndex(const ridov::TRidovCursor& store)
    : storeIdentity_(store.Identity()),
      storeChanges_(store.ChangeCount()),
      recordCount_(store.Nodes().size()) {
    // Pieces of whole checkpoints, side by side on the machine's cores.
    const unsigned count = ridov::PiecesFor(recordCount_, 100000, 4);
    std::vector<IndexPiece> pieces(count);
    std::vector<std::function<void()>> tasks;
    const size_t blocks = (recordCount_ + kCheckpoint - 1) / kCheckpoint;
    for (unsigned p = 0; p < count; ++p) {
        const size_t first = std::min(recordCount_, blocks * p / count * kCheckpoint);
        const size_t last = std::min(recordCount_, blocks * (p + 1) / count * kCheckpoint);
        tasks.push_back(
            [&store, first, last, &piece = pieces[p]] { BuildPiece(store, first, last, piece); });
    }
    ridov::RunTogether(tasks);

    // The pieces one after another: the codes as they are, the names and
    // words of the later pieces renumbered into the first's.
    size_t codeBytes = 1 + kTailRoom;
    for (const IndexPiece& piece : pieces) codeBytes += piece.codes.size();
    codes_.reserve(codeBytes);
    std::vector<uint32_t> nameOf;
    nameOf.reserve(recordCount_);
    std::vector<uint32_t> nameStart;  // per name, into nameWords
    std::vector<uint32_t> nameWords;
    WordTable names;
    WordTable words;
    for (IndexPiece& piece : pieces) {
        for (uint32_t at : piece.checkpoints) checkpoints_.push_back(uint32_t(codes_.size() + at));
        codes_ += piece.codes;
        std::string().swap(piece.codes);
        std::vector<uint32_t> wordNumber(piece.words.Count());
        for (uint32_t w = 0; w < wordNumber.size(); ++w)
            wordNumber[w] = words.Intern(piece.words.Word(w));
        std::vector<uint32_t> nameNumber(piece.names.Count());
        for (uint32_t n = 0; n < nameNumber.size(); ++n) {
            const size_t before = names.Count();
            nameNumber[n] = names.Intern(piece.names.Word(n));
            if (names.Count() == before) continue;
            nameStart.push_back(uint32_t(nameWords.size()));
            for (uint32_t at = piece.nameStart[n]; at < piece.nameStart[n + 1]; ++at)
                nameWords.push_back(wordNumber[piece.nameWords[at]]);
        }
        for (uint32_t n : piece.nameOf) nameOf.push_back(nameNumber[n]);
    }
    // The end, and room for a comparison to read past a last short code.
    codes_.append(1 + kTailRoom, kRecordStart);
    nameStart.push_back(uint32_t(nameWords.size()));
    for (char c : codes_) inCodes_[static_cast<unsigned char>(c)] = true;

    // Numbers in the words' sorted order, so that the words a typed word
    // begins are one range of numbers.
    std::vector<uint32_t> order(words.Count());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return words.Word(a) < words.Word(b); });
    std::vector<uint32_t> number(order.size());
    wordStart_.reserve(order.size() + 1);
    for (size_t i = 0; i < order.size(); ++i) {
        number[order[i]] = uint32_t(i);
        wordStart_.push_back(uint32_t(words_.size()));
        words_.append(words.Word(order[i]));
    }
    wordStart_.push_back(uint32_t(words_.size()));
    // Per word, the distinct names it stands in, in their order.
    nameCount_ = nameStart.size() - 1;
    std::vector<uint32_t> filled(order.size() + 1, 0);
    std::vector<uint32_t> lastName(order.size(), UINT32_MAX);
    for (uint32_t n = 0; n < nameCount_; ++n) {
        for (uint32_t at = nameStart[n]; at < nameStart[n + 1]; ++at) {
            const uint32_t w = number[nameWords[at]];
            if (lastName[w] == n) continue;
            lastName[w] = n;
            ++filled[w + 1];
        }
    }
    for (size_t w = 1; w < filled.size(); ++w) filled[w] += filled[w - 1];
    wordNameStart_ = filled;
    std::vector<uint32_t> wordNames(filled.back());
    std::fill(lastName.begin(), lastName.end(), UINT32_MAX);
    for (uint32_t n = 0; n < nameCount_; ++n) {
        for (uint32_t at = nameStart[n]; at < nameStart[n + 1]; ++at) {
            const uint32_t w = number[nameWords[at]];
            if (lastName[w] == n) continue;
            lastName[w] = n;
            wordNames[filled[w]++] = n;
        }
    }
    wordNames_.Assign(wordNames);
    nameOf_.Assign(nameOf);
}

bool CatalogSearchIndex::Describes(const ridov::TRidovCursor& store) const {
    return store.Identity() == storeIdentity_ && store.ChangeCount() == storeChanges_ &&
           store.Nodes().size() == recordCount_;
}

size_t CatalogSearchIndex::MemoryBytes() const {
    return codes_.capacity() + checkpoints_.capacity() * 4 + nameOf_.MemoryBytes() +
           wordNames_.MemoryBytes() + wordNameStart_.capacity() * 4 + words_.capacity() +
           wordStart_.capacity() * 4;
}

void CatalogSearchIndex::FindCodeStartsIn(std::string_view key, size_t from, size_t to,
                                          std::vector<SearchHit>& hits) const {
    // REQUIRES: a key of one or two characters.
    // Such a key begins a good part of all codes: every code's start is
    // tried eight bytes a step, a code's mark and the key's characters
    // after it found at once, the records counted on the way.
    const char* const text = codes_.data();
    // `from` is the first record's start, which the walk counts.
    uint32_t record = uint32_t(std::lower_bound(checkpoints_.begin(), checkpoints_.end(), from) -
                               checkpoints_.begin()) *
                          kCheckpoint -
                      1;
    auto take = [&](size_t at, uint32_t of) {
        AddHit(hits, of, RankAt(text, at + 1, key.size(), true));
    };
    size_t at = from;
    // The text has room after its end for the loads past a chunk.
    for (; at + 8 <= to; at += 8) {
        const uint64_t chunk = EightBytes(text + at);
        const uint64_t starts = BytesEqual(chunk, kRecordStart);
        uint64_t found =
            BytesEqual(chunk, kCodeStart) & BytesEqual(EightBytes(text + at + 1), key[0]);
        if (key.size() > 1) found &= BytesEqual(EightBytes(text + at + 2), key[1]);
        for (; found != 0; found &= found - 1) {
            const unsigned bit = unsigned(std::countr_zero(found));
            const uint64_t before = starts & ((uint64_t(1) << (bit - 7)) - 1);
            take(at + bit / 8, record + MarkedBytes(before));
        }
        record += MarkedBytes(starts);
    }
    for (; at < to; ++at) {
        if (text[at] == kRecordStart) {
            ++record;
        } else if (text[at] == kCodeStart && text[at + 1] == key[0] &&
                   (key.size() == 1 || text[at + 2] == key[1])) {
            take(at, record);
        }
    }
}

void CatalogSearchIndex::FindCodeIn(std::string_view key, bool startOnly, size_t from, size_t to,
                                    std::vector<SearchHit>& hits) const {
    if (startOnly) {
        FindCodeStartsIn(key, from, to, hits);
        return;
    }
    std::string needle;
    if (startOnly) needle += kCodeStart;
    needle += key;
    const char* const text = codes_.data();
    const size_t checkpoints = checkpoints_.size();
    // Record starts up to `counted` are in `record`; `from` is a record's
    // start at a checkpoint.
    uint32_t record = uint32_t(std::lower_bound(checkpoints_.begin(), checkpoints_.end(), from) -
                               checkpoints_.begin()) *
                      kCheckpoint;
    size_t counted = from;
    for (size_t at = from; at < to;) {
        const size_t found = FindBytes(text, at, to, needle);
        if (found == std::string_view::npos) break;
        at = found + 1;
        const size_t hit = found + (startOnly ? 1 : 0);
        // Far ahead: from the last checkpoint before the hit.
        const size_t next = record / kCheckpoint + 1;
        if (next < checkpoints && checkpoints_[next] <= hit) {
            const size_t checkpoint =
                size_t(std::upper_bound(checkpoints_.begin(), checkpoints_.end(), hit) -
                       checkpoints_.begin()) -
                1;
            record = uint32_t(checkpoint) * kCheckpoint;
            counted = checkpoints_[checkpoint];
        }
        record += uint32_t(CountRecordStarts(text + counted + 1, text + hit + 1));
        counted = hit;
        AddHit(hits, record, RankAt(text, hit, key.size(), text[hit - 1] == kCodeStart));
    }
}

std::vector<SearchHit> CatalogSearchIndex::FindCode(std::string_view key, bool startOnly) const {
    for (char c : key)
        if (!inCodes_[static_cast<unsigned char>(c)]) return {};
    // In pieces that start at checkpoints, side by side.
    const unsigned pieces = ridov::PiecesFor(recordCount_, 200000, 4);
    std::vector<std::vector<SearchHit>> found(pieces);
    std::vector<std::function<void()>> tasks;
    const size_t checkpoints = checkpoints_.size();
    for (unsigned p = 0; p < pieces; ++p) {
        const size_t first = checkpoints * p / pieces;
        const size_t last = checkpoints * (p + 1) / pieces;
        const size_t from = checkpoints_[first];
        // No code crosses a record's start, where the pieces are cut.
        const size_t to = last < checkpoints ? checkpoints_[last] : codes_.size() - kTailRoom;
        tasks.push_back([this, key, startOnly, from, to, &found, p] {
            FindCodeIn(key, startOnly, from, to, found[p]);
        });
    }
    ridov::RunTogether(tasks);
    std::vector<SearchHit> hits = std::move(found[0]);
    for (unsigned p = 1; p < pieces; ++p) {
        for (const SearchHit& hit : found[p]) AddHit(hits, hit.record, hit.rank);
    }
    return hits;
}

std::vector<SearchHit> CatalogSearchIndex::Find(std::string_view text) const {
    Query query;
    query.whole = SearchCodeKey(text);
    bool wordsPossible = true;
    const uint32_t wordCount = uint32_t(wordStart_.size() - 1);
    auto wordAt = [&](uint32_t i) {
        return std::string_view(words_).substr(wordStart_[i], wordStart_[i + 1] - wordStart_[i]);
    };
    for (size_t at = 0; at < text.size() && query.words.size() < kMostWords;) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        size_t end = at;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        const std::string_view typed = text.substr(at, end - at);
        at = end;
        const std::vector<std::string> pieces = SearchWordKeys(typed);
        if (pieces.empty()) continue;
        Query::Word word;
        for (const std::string& piece : pieces) {
            // The words that begin with the piece follow one another.
            uint32_t first = 0, last = wordCount;
            while (first < last) {
                const uint32_t mid = first + (last - first) / 2;
                if (wordAt(mid) < piece) {
                    first = mid + 1;
                } else {
                    last = mid;
                }
            }
            last = wordCount;
            for (uint32_t lo = first; lo < last;) {
                const uint32_t mid = lo + (last - lo) / 2;
                if (wordAt(mid).substr(0, piece.size()) == piece) {
                    lo = mid + 1;
                } else {
                    last = mid;
                }
            }
            if (first == last) word.nameImpossible = true;
            word.ranges.emplace_back(first, last);
        }
        if (std::any_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; }))
            word.code = SearchCodeKey(typed);
        if (word.nameImpossible && word.code.empty()) wordsPossible = false;
        query.words.push_back(std::move(word));
    }
    if (query.words.empty()) wordsPossible = false;

    std::vector<SearchHit> codeHits;
    if (!query.whole.empty())
        codeHits = FindCode(query.whole, query.whole.size() < kFragmentLength);
    if (!wordsPossible) return codeHits;

    // Per distinct name, the words it answers (a bit each).
    std::vector<uint64_t> answered(nameCount_, 0);
    uint64_t everyWord = 0, codeWords = 0;
    bool anyName = false;
    std::vector<uint8_t> begun(nameCount_);
    for (size_t k = 0; k < query.words.size(); ++k) {
        const Query::Word& word = query.words[k];
        everyWord |= uint64_t(1) << k;
        if (!word.code.empty()) codeWords |= uint64_t(1) << k;
        if (word.nameImpossible) continue;
        // A name answers the word when each of its pieces begins one of
        // the name's words: counted piece by piece over the names of the
        // words in each piece's range.
        std::fill(begun.begin(), begun.end(), 0);
        const size_t pieces = std::min<size_t>(word.ranges.size(), UINT8_MAX);
        for (size_t p = 0; p < pieces; ++p) {
            const auto [lo, hi] = word.ranges[p];
            for (uint32_t at = wordNameStart_[lo]; at < wordNameStart_[hi]; ++at) {
                uint8_t& n = begun[wordNames_[at]];
                if (n == p) n = uint8_t(p + 1);
            }
        }
        for (size_t n = 0; n < nameCount_; ++n) {
            if (begun[n] != pieces) continue;
            answered[n] |= uint64_t(1) << k;
            anyName = true;
        }
    }
    // A single word's code is the whole text's: its code hits are those.
    if (query.words.size() == 1) codeWords = 0;
    if (!anyName && codeWords != everyWord) return codeHits;
    // The words that may be codes instead, found as codes.
    std::vector<std::vector<SearchHit>> inCodes(query.words.size());
    for (size_t k = 0; k < query.words.size(); ++k) {
        const std::string& code = query.words[k].code;
        if ((codeWords >> k) & 1) inCodes[k] = FindCode(code, code.size() < kFragmentLength);
    }
    // The records in pieces side by side; each list is walked once along
    // a piece's records.
    auto byRecord = [](const SearchHit& hit, uint32_t r) { return hit.record < r; };
    auto collect = [&](uint32_t first, uint32_t last, std::vector<SearchHit>& hits) {
        std::vector<size_t> inCodeAt(query.words.size());
        for (size_t k = 0; k < inCodes.size(); ++k)
            inCodeAt[k] =
                size_t(std::lower_bound(inCodes[k].begin(), inCodes[k].end(), first, byRecord) -
                       inCodes[k].begin());
        size_t nextCode = size_t(
            std::lower_bound(codeHits.begin(), codeHits.end(), first, byRecord) - codeHits.begin());
        for (uint32_t r = first; r < last; ++r) {
            const uint64_t here = answered[nameOf_[r]];
            bool found = here == everyWord;
            if (!found && (here | codeWords) == everyWord) {
                found = true;
                for (size_t k = 0; found && k < query.words.size(); ++k) {
                    if ((here >> k) & 1) continue;
                    const std::vector<SearchHit>& list = inCodes[k];
                    size_t& at = inCodeAt[k];
                    while (at < list.size() && list[at].record < r) ++at;
                    found = at < list.size() && list[at].record == r;
                }
            }
            if (nextCode < codeHits.size() && codeHits[nextCode].record == r) {
                hits.push_back(codeHits[nextCode++]);
            } else if (found) {
                hits.push_back({r, SearchRank::Name});
            }
        }
    };
    const unsigned pieces = ridov::PiecesFor(recordCount_, 200000, 4);
    std::vector<std::vector<SearchHit>> found(pieces);
    std::vector<std::function<void()>> tasks;
    for (unsigned p = 0; p < pieces; ++p) {
        const uint32_t first = uint32_t(recordCount_ * p / pieces);
        const uint32_t last = uint32_t(recordCount_ * (p + 1) / pieces);
        tasks.push_back([&collect, first, last, &hits = found[p]] { collect(first, last, hits); });
    }
    ridov::RunTogether(tasks);
    std::vector<SearchHit> hits = std::move(found[0]);
    for (unsigned p = 1; p < pieces; ++p) hits.insert(hits.end(), found[p].begin(), found[p].end());
    return hits;
}

CatalogSearch::Outcome CatalogSearch::Apply(ridov::TRidovTable& table, std::string_view text) {
    Outcome outcome;
    ridov::TRidovCursor* store = table.Cursor();
    const bool searching =
        std::any_of(text.begin(), text.end(), [](char c) { return IsSearchLetterOrDigit(c); });
    if (store == nullptr || !table.Active() || !searching) {
        table.SetMarkFilter(nullptr, 0, 0);
        return outcome;
    }
    if (!index_ || !index_->Describes(*store)) {
        index_ = std::make_unique<CatalogSearchIndex>(*store);
        marks_.reset();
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
    if (!marks_ || marks_->size() != nodes.size() || mark_ + 3 > UINT8_MAX) {
        marks_ = std::make_shared<std::vector<uint8_t>>(nodes.size(), 0);
        mark_ = 1;
    } else {
        mark_ = uint8_t(mark_ + 2);
    }
    SearchRank best = SearchRank::Name;
    SearchRank worst = SearchRank::EqualCode;
    for (const SearchHit& hit : hits) {
        best = std::min(best, hit.rank);
        worst = std::max(worst, hit.rank);
    }
    std::vector<uint8_t>& marks = *marks_;
    for (const SearchHit& hit : hits) marks[hit.record] = hit.rank == best ? mark_ + 1 : mark_;
    if (!table.Filtered()) table.SetFiltered(true);
    table.SetMarkFilter(marks_, mark_, uint8_t(mark_ + 1));
    if (best != worst) {
        // The first best hit in the table's order becomes current: the
        // rows are told apart by the smaller of the two groups.
        const size_t bestCount = size_t(std::count_if(
            hits.begin(), hits.end(), [best](const SearchHit& hit) { return hit.rank == best; }));
        const bool byBest = bestCount * 2 <= hits.size();
        std::vector<const ridov::RecordNode*> group;
        for (const SearchHit& hit : hits)
            if ((hit.rank == best) == byBest) group.push_back(nodes[hit.record]);
        std::sort(group.begin(), group.end());
        const ridov::NodeList& view = table.View();
        for (size_t row = 0; row < view.size(); ++row) {
            if (std::binary_search(group.begin(), group.end(), view[row]) != byBest) continue;
            table.First();
            table.MoveBy(int(row));
            break;
        }
    }
    outcome.found = hits.size();
    return outcome;
}

}  // namespace core
