#include "UniqueBlocks.h"

#include <cstring>

#if defined(__SSE2__) && !defined(TALLISTRO_NO_KEY_SSE2)
#define TALLISTRO_KEY_SSE2 1
#include <emmintrin.h>
#endif

namespace tallistro {

namespace {

// What each byte does in a key: kept (folded to lower case), dropped, a blank, or the lead
// or last byte of a possible no-break space.
enum ByteRole : unsigned char { kKept, kDropped, kBlank, kMaybeNoBreakSpace };

struct KeyBytes {
    unsigned char role[256] = {};
    char folded[256] = {};
    constexpr KeyBytes() {
        for (int c = 0; c < 256; ++c) {
            folded[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        role[static_cast<unsigned char>('.')] = kDropped;
        role[static_cast<unsigned char>(',')] = kDropped;
        role[static_cast<unsigned char>('#')] = kDropped;
        role[static_cast<unsigned char>(' ')] = kBlank;
        role[static_cast<unsigned char>('\t')] = kBlank;
        role[0xC2] = kMaybeNoBreakSpace;
        role[0xA0] = kMaybeNoBreakSpace;
    }
};
constexpr KeyBytes kKeyBytes;

// Appends the key form of line[from, to) at out. A pending blank becomes one space before
// the next kept byte, none at the line's ends. Written without branches on the byte, which
// would be mispredicted at every blank.
char* NormaliseBytes(std::string_view line, std::size_t from, std::size_t to, char* out,
                     unsigned& pendingSpace, unsigned& anyText) {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(line.data());
    for (std::size_t k = from; k < to; ++k) {
        const unsigned char c = bytes[k];
        unsigned role = kKeyBytes.role[c];
        if (role == kMaybeNoBreakSpace) {  // rare: U+00A0 is C2 A0
            const bool pair = (c == 0xC2 && k + 1 < line.size() && bytes[k + 1] == 0xA0) ||
                              (c == 0xA0 && k > 0 && bytes[k - 1] == 0xC2);
            role = pair ? kBlank : kKept;
        }
        const unsigned kept = role == kKept ? 1u : 0u;
        const unsigned blank = role == kBlank ? 1u : 0u;
        *out = ' ';
        out += pendingSpace & anyText & kept;
        *out = kKeyBytes.folded[c];
        out += kept;
        pendingSpace = (pendingSpace | blank) & (kept ^ 1u);
        anyText |= kept;
    }
    return out;
}

#ifdef TALLISTRO_KEY_SSE2
// Makes a key about 1.6 to 1.9 times as fast as NormaliseBytes alone, 12 to 17 % of a --unique
// pass (bench/RecordBench.cpp, which builds this file without it too).
//
// The key form of 16 bytes (of which the first `valid` are the line's) as bit masks, bit k
// for byte k, and the bytes folded to lower case with every blank made a space.
struct Chunk {
    __m128i folded;
    unsigned kept = 0;
    unsigned blank = 0;
    unsigned dropped = 0;
    unsigned noBreak = 0;  // either byte of a possible no-break space
};

Chunk ClassifyChunk(__m128i bytes, unsigned valid) {
    const auto mask = [](__m128i lanes) { return static_cast<unsigned>(_mm_movemask_epi8(lanes)); };
    const auto equal = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    Chunk chunk;
    const __m128i blanks = _mm_or_si128(equal(' '), equal('\t'));
    chunk.blank = mask(blanks) & valid;
    chunk.dropped = mask(_mm_or_si128(_mm_or_si128(equal('.'), equal(',')), equal('#'))) & valid;
    chunk.noBreak =
        mask(_mm_or_si128(equal(static_cast<char>(0xC2)), equal(static_cast<char>(0xA0)))) & valid;
    chunk.kept = valid & ~(chunk.blank | chunk.dropped);
    const __m128i upper =
        _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(128 - 'A'))),
                       _mm_set1_epi8(static_cast<char>(-128 + 26)));  // 'A'..'Z'
    const __m128i folded = _mm_add_epi8(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
    chunk.folded =
        _mm_or_si128(_mm_andnot_si128(blanks, folded), _mm_and_si128(blanks, _mm_set1_epi8(' ')));
    return chunk;
}

// Writes the key form of a classified chunk, as NormaliseBytes would byte by byte; false
// (nothing written) for the rare shapes it leaves to NormaliseBytes: a possible no-break
// space, and a dropped byte right after a blank (or after a pending one), which may join
// two runs of blanks.
//
// A blank becomes the one space of its run when the next byte is kept and text came before
// it in the line; a pending blank of the chunks before becomes that space when the chunk
// starts with a kept byte.
bool NormaliseChunk(const Chunk& chunk, char*& out, unsigned& pendingSpace, unsigned& anyText) {
    if (chunk.noBreak != 0 || (chunk.dropped & ((chunk.blank << 1) | pendingSpace)) != 0) {
        return false;
    }
    const unsigned kept = chunk.kept;
    unsigned spaces = chunk.blank & (kept >> 1);
    if (anyText == 0) {  // only blanks after the first kept byte
        spaces &= kept == 0 ? 0u : ~0u << (__builtin_ctz(kept) + 1);
    }
    if ((pendingSpace & anyText & kept) != 0) {  // bit 0: the chunk starts with a kept byte
        *out++ = ' ';
    }
    // Each run of written bytes is stored as one 16-byte step; what a step stores past its
    // run is overwritten by what follows or cut off with the key's spare room.
    const unsigned written = kept | spaces;
    alignas(16) char folded[32];
    _mm_store_si128(reinterpret_cast<__m128i*>(folded), chunk.folded);
    _mm_store_si128(reinterpret_cast<__m128i*>(folded + 16), _mm_setzero_si128());
    for (unsigned left = written; left != 0;) {
        const int start = __builtin_ctz(left);
        const int run = __builtin_ctz(~(left >> start));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(folded + start)));
        out += run;
        left &= ~0u << (start + run);
    }
    if (kept != 0) {
        const int last = 31 - __builtin_clz(kept);
        pendingSpace = (chunk.blank >> (last + 1)) != 0 ? 1u : 0u;
        anyText = 1u;
    } else {
        pendingSpace |= chunk.blank != 0 ? 1u : 0u;
    }
    return true;
}

// 16 bytes at a time through bit masks of the bytes' roles; the last few bytes of a line
// are copied into a padded chunk of their own. The rare shapes NormaliseChunk leaves go
// byte by byte.
char* NormaliseLine(std::string_view line, char* out, unsigned& pendingSpace, unsigned& anyText) {
    const char* const p = line.data();
    std::size_t k = 0;
    for (; k + 16 <= line.size(); k += 16) {
        const Chunk chunk =
            ClassifyChunk(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)), 0xFFFFu);
        if (!NormaliseChunk(chunk, out, pendingSpace, anyText)) {
            out = NormaliseBytes(line, k, k + 16, out, pendingSpace, anyText);
        }
    }
    const std::size_t tail = line.size() - k;
    if (tail != 0) {
        alignas(16) char padded[16] = {};
        std::memcpy(padded, p + k, tail);
        const Chunk chunk = ClassifyChunk(_mm_load_si128(reinterpret_cast<const __m128i*>(padded)),
                                          (1u << tail) - 1);
        if (!NormaliseChunk(chunk, out, pendingSpace, anyText)) {
            out = NormaliseBytes(line, k, line.size(), out, pendingSpace, anyText);
        }
    }
    return out;
}
#else
char* NormaliseLine(std::string_view line, char* out, unsigned& pendingSpace, unsigned& anyText) {
    return NormaliseBytes(line, 0, line.size(), out, pendingSpace, anyText);
}
#endif

}  // namespace

void AppendUniqueBlockKey(std::string& key, const std::vector<std::string_view>& lines) {
    // A key is never longer than its lines and their separators, and at any byte it has
    // written no more than it has read; a step may store 16 bytes past what it writes, so
    // the room has 16 bytes more.
    std::size_t room = lines.size() + 16;
    for (const std::string_view line : lines) {
        room += line.size();
    }
    const std::size_t start = key.size();
    key.resize(start + room);
    char* out = key.data() + start;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) {
            *out++ = '\n';
        }
        unsigned pendingSpace = 0;
        unsigned anyText = 0;
        out = NormaliseLine(lines[i], out, pendingSpace, anyText);
    }
    key.resize(static_cast<std::size_t>(out - key.data()));
}

std::string UniqueBlockKey(const std::vector<std::string_view>& lines) {
    std::string key;
    AppendUniqueBlockKey(key, lines);
    return key;
}

namespace {

std::uint64_t LoadWord(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Multiplies by an odd number and folds the high bits down: a bijection, so no two states of
// a lane become one, and every input bit reaches the low bits that pick a slot.
template <std::uint64_t Multiplier, int Shift>
std::uint64_t Mix(std::uint64_t value) {
    value *= Multiplier;
    return value ^ (value >> Shift);
}
constexpr auto MixLow = Mix<0xBF58476D1CE4E5B9ULL, 31>;
constexpr auto MixHigh = Mix<0x94D049BB133111EBULL, 29>;

}  // namespace

// Four lanes over 16 bytes a step: each word goes into one lane of each half, through
// different multipliers, so two keys that differ anywhere differ in both halves' inputs. The
// lanes are independent, so a step costs one multiply's latency (about as fast as two lanes);
// keys never leave the process, so the hash is ours to choose.
BlockId UniqueKeyId(std::string_view key) {
    const char* p = key.data();
    std::size_t left = key.size();
    std::uint64_t lowA = 0x9E3779B97F4A7C15ULL ^ key.size();
    std::uint64_t lowB = 0xD6E8FEB86659FD93ULL;
    std::uint64_t highA = 0xC2B2AE3D27D4EB4FULL ^ key.size();
    std::uint64_t highB = 0x165667B19E3779F9ULL;
    const auto step = [&](std::uint64_t first, std::uint64_t second) {
        lowA = MixLow(lowA ^ first);
        lowB = MixLow(lowB ^ second);
        highA = MixHigh(highA ^ second);
        highB = MixHigh(highB ^ first);
    };
    for (; left >= 16; p += 16, left -= 16) {
        step(LoadWord(p), LoadWord(p + 8));
    }
    std::uint64_t tail[2] = {0, 0};
    if (left != 0) {
        std::memcpy(tail, p, left);
    }
    step(tail[0], tail[1]);
    BlockId id;
    id.low = MixLow(lowA ^ MixLow(lowB + 0x94D049BB133111EBULL));
    // The high half never 0, so a slot of DistinctBlockIds can mark itself empty with it.
    id.high = MixHigh(highA ^ MixHigh(highB + 0xBF58476D1CE4E5B9ULL)) | 1u;
    return id;
}

std::uint64_t UniqueKeyHash(std::string_view key) {
    return UniqueKeyId(key).low;
}

BlockId UniqueBlockId(const std::vector<std::string_view>& lines, std::string& key) {
    key.clear();
    AppendUniqueBlockKey(key, lines);
    return UniqueKeyId(key);
}

UniqueBlocks::Seen UniqueBlocks::Add(const std::vector<std::string_view>& lines) {
    const std::string key = UniqueBlockKey(lines);
    return Add(key, UniqueKeyHash(key));
}

UniqueBlocks::Seen UniqueBlocks::Add(std::string_view key, std::uint64_t hash) {
    if (2 * (m_keyEnds.size() + 1) > m_slots.size()) {
        Grow();
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = m_slots[at];
        if (slot.distinct == 0) {
            m_keys.append(key);
            m_keyEnds.push_back(m_keys.size());
            slot = {hash, m_keyEnds.size()};
            return {true, m_keyEnds.size() - 1};
        }
        if (slot.hash == hash && Key(slot.distinct - 1) == key) {
            return {false, slot.distinct - 1};
        }
    }
}

std::uint64_t UniqueBlocks::Find(std::string_view key, std::uint64_t hash) const {
    if (m_slots.empty()) {
        return 0;
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.distinct == 0) {
            return 0;
        }
        if (slot.hash == hash && Key(slot.distinct - 1) == key) {
            return slot.distinct;
        }
    }
}

namespace {

// A table of `size` slots (a power of two) holding the filled slots of `from`, each placed by
// linear probing from the low bits of hashOf(slot).
template <typename Slot, typename Filled, typename HashOf>
std::vector<Slot> Rehashed(const std::vector<Slot>& from, std::size_t size, Filled&& filled,
                           HashOf&& hashOf) {
    std::vector<Slot> slots(size);
    const std::size_t mask = size - 1;
    for (const Slot& slot : from) {
        if (!filled(slot)) {
            continue;
        }
        std::size_t at = hashOf(slot) & mask;
        while (filled(slots[at])) {
            at = (at + 1) & mask;
        }
        slots[at] = slot;
    }
    return slots;
}

}  // namespace

void UniqueBlocks::Grow() {
    m_slots = Rehashed(
        m_slots, m_slots.empty() ? 1024 : 2 * m_slots.size(),
        [](const Slot& slot) { return slot.distinct != 0; },
        [](const Slot& slot) { return slot.hash; });
}

bool DistinctBlockIds::Add(BlockId id) {
    if (2 * (m_count + 1) > m_slots.size()) {
        Reserve(m_count + 1);
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = id.low & mask;; at = (at + 1) & mask) {
        BlockId& slot = m_slots[at];
        if (slot.high == 0) {
            slot = id;
            ++m_count;
            return true;
        }
        if (slot == id) {
            return false;
        }
    }
}

void DistinctBlockIds::Reserve(std::size_t count) {
    std::size_t size = m_slots.empty() ? 1024 : m_slots.size();
    while (size < 2 * count) {
        size *= 2;
    }
    if (size == m_slots.size()) {
        return;
    }
    m_slots = Rehashed(
        m_slots, size, [](const BlockId& id) { return id.high != 0; },
        [](const BlockId& id) { return id.low; });
}

}  // namespace tallistro
