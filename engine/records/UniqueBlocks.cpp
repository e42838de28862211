#include "UniqueBlocks.h"

#include <cstring>

#if defined(__SSE2__)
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
// 16 bytes at a time when they are words with single spaces between them (most of an
// address): then the key is the bytes in lower case, with a leading or trailing space
// handled as a blank. Anything else takes the byte-wise path.
char* NormaliseLine(std::string_view line, char* out, unsigned& pendingSpace, unsigned& anyText) {
    const char* const p = line.data();
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i shiftedA = _mm_set1_epi8(static_cast<char>(128 - 'A'));
    const __m128i shiftedZ = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i caseBit = _mm_set1_epi8(0x20);
    std::size_t k = 0;
    for (; k + 16 <= line.size(); k += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('.')),
                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8(','))),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('#')),
                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t')))),
            _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(0xC2))),
                         _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(0xA0)))));
        const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, space)));
        const bool leadingSpace = (spaces & 1u) != 0;
        if (_mm_movemask_epi8(special) != 0 || (spaces & (spaces >> 1)) != 0 ||
            (leadingSpace && anyText == 0)) {
            out = NormaliseBytes(line, k, k + 16, out, pendingSpace, anyText);
            continue;
        }
        if (pendingSpace != 0 && !leadingSpace) {  // anyText is set when a blank is pending
            *out++ = ' ';
        }
        const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(chunk, shiftedA), shiftedZ);  // 'A'..'Z'
        const __m128i folded = _mm_add_epi8(chunk, _mm_and_si128(upper, caseBit));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), folded);
        const bool trailingSpace = (spaces & 0x8000u) != 0;
        out += trailingSpace ? 15 : 16;
        pendingSpace = trailingSpace ? 1u : 0u;
        anyText = 1u;
    }
    return NormaliseBytes(line, k, line.size(), out, pendingSpace, anyText);
}
#else
char* NormaliseLine(std::string_view line, char* out, unsigned& pendingSpace, unsigned& anyText) {
    return NormaliseBytes(line, 0, line.size(), out, pendingSpace, anyText);
}
#endif

}  // namespace

void AppendUniqueBlockKey(std::string& key, const std::vector<std::string_view>& lines) {
    // A key is never longer than its lines and their separators, and at any byte it has
    // written no more than it has read: each step may store 16 bytes into that room.
    std::size_t room = lines.size();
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

// Multiplies and folds the high bits down, so every input bit reaches the low bits that pick
// a slot.
std::uint64_t Mix(std::uint64_t value) {
    value *= 0xBF58476D1CE4E5B9ULL;
    return value ^ (value >> 31);
}

}  // namespace

// Two independent lanes of eight bytes each, so a key hashes at about twice the speed of a
// single multiply chain; keys never leave the process, so the hash is ours to choose.
std::uint64_t UniqueKeyHash(std::string_view key) {
    const char* p = key.data();
    std::size_t left = key.size();
    std::uint64_t a = 0x9E3779B97F4A7C15ULL ^ key.size();
    std::uint64_t b = 0xD6E8FEB86659FD93ULL;
    for (; left >= 16; p += 16, left -= 16) {
        a = Mix(a ^ LoadWord(p));
        b = Mix(b ^ LoadWord(p + 8));
    }
    if (left >= 8) {
        a = Mix(a ^ LoadWord(p));
        p += 8;
        left -= 8;
    }
    std::uint64_t tail = 0;
    if (left != 0) {
        std::memcpy(&tail, p, left);
    }
    b = Mix(b ^ tail);
    return Mix(a ^ Mix(b + 0x94D049BB133111EBULL));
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

void UniqueBlocks::Grow() {
    std::vector<Slot> slots(m_slots.empty() ? 1024 : 2 * m_slots.size());
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : m_slots) {
        if (slot.distinct == 0) {
            continue;
        }
        std::size_t at = slot.hash & mask;
        while (slots[at].distinct != 0) {
            at = (at + 1) & mask;
        }
        slots[at] = slot;
    }
    m_slots.swap(slots);
}

}  // namespace tallistro
