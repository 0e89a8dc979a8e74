#include "entry_line_fields.h"

#include <bit>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ansi_code_page.h"

namespace tw {

LeadByteTest AnsiLeadByteTest() noexcept {
    return AnsiCodePageHasLeadBytes() ? &IsAnsiLeadByte : nullptr;
}

std::size_t FindSeparator(std::string_view text, std::string_view separator,
                          LeadByteTest isLeadByte) noexcept {
    if (separator.empty() || separator.size() > text.size()) {
        return std::string_view::npos;
    }
    const std::size_t lastStart = text.size() - separator.size();
    if (isLeadByte == nullptr) {
        // Every byte begins a character: memchr to the next candidate first byte.
        const char* const data = text.data();
        for (std::size_t at = 0; at <= lastStart; ++at) {
            const void* const candidate = std::memchr(data + at, separator[0], lastStart - at + 1);
            if (candidate == nullptr) {
                break;
            }
            at = static_cast<std::size_t>(static_cast<const char*>(candidate) - data);
            if (std::memcmp(data + at + 1, separator.data() + 1, separator.size() - 1) == 0) {
                return at;
            }
        }
        return std::string_view::npos;
    }
    for (std::size_t at = 0; at <= lastStart;) {
        if (text.compare(at, separator.size(), separator) == 0) {
            return at;
        }
        at += isLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
    }
    return std::string_view::npos;
}

namespace {

constexpr std::size_t kSplitFields = 7;  // Position to Font; FontSize is what is left

// Cuts a text into fields at its separators, as they are found from its start on.
class FieldCutter {
  public:
    // `text` is the line from `offset` on; `fields` are places in the line.
    FieldCutter(std::string_view text, std::size_t offset, EntryLineFields& fields) noexcept
        : size_(text.size()), offset_(offset), fields_(fields) {}

    // Where the field in hand begins: a separator must not begin in front of it.
    std::size_t FieldBegin() const noexcept { return fieldBegin_; }

    // The field in hand ends at the separator at `at`. True once the last field that a
    // separator ends is cut.
    bool CutAt(std::size_t at) noexcept {
        fields_[count_++] = FieldSpan{offset_ + fieldBegin_, at - fieldBegin_};
        fieldBegin_ = at + kFieldSeparator.size();
        return count_ == kSplitFields;
    }

    // A split that finds no separator leaves its field empty and its whole text to the
    // next split, which searches the same text: the fields not cut stay empty. FontSize
    // is the rest of the text, separators and NULs included, without its last byte (the
    // line's closing quote or whatever stands there).
    void Finish() noexcept {
        for (std::size_t field = count_; field < kSplitFields; ++field) {
            fields_[field] = FieldSpan{0, 0};
        }
        const std::size_t rest = size_ - fieldBegin_;
        fields_[kSplitFields] = FieldSpan{offset_ + fieldBegin_, rest == 0 ? 0 : rest - 1};
    }

  private:
    std::size_t size_;
    std::size_t offset_;
    EntryLineFields& fields_;
    std::size_t count_ = 0;
    std::size_t fieldBegin_ = 0;
};

// The separators of a text, for a code page without lead bytes, in one pass that finds
// separators and the first NUL together. Where the processor has SSE2, 16 places a
// step: three loads of 16 bytes, from the place and from one and two bytes on, compared
// with the separator's three bytes, give every place of the 16 where a separator
// begins. A separator found in front of the first NUL lies wholly in front of it (its
// bytes are no NUL).
void CutInOnePass(std::string_view text, FieldCutter& cutter) noexcept {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t at = 0;  // places in front of it have been looked at
#ifdef __SSE2__
    constexpr std::size_t kStep = 16;
    constexpr std::size_t kReach = kStep + 2;  // bytes a step reads
    const __m128i first = _mm_set1_epi8(kFieldSeparator[0]);
    const __m128i second = _mm_set1_epi8(kFieldSeparator[1]);
    const __m128i third = _mm_set1_epi8(kFieldSeparator[2]);
    const __m128i nul = _mm_setzero_si128();
    // Looks at the 16 places from `from` on, of which the first `seen` have been looked
    // at already. True where the search is over: a NUL, or the last field cut.
    auto step = [&](std::size_t from, unsigned seen) {
        const auto* const bytes = reinterpret_cast<const __m128i*>(data + from);
        const __m128i b0 = _mm_loadu_si128(bytes);
        const __m128i matches = _mm_and_si128(
            _mm_and_si128(
                _mm_cmpeq_epi8(b0, first),
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + 1)),
                               second)),
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + 2)),
                           third));
        auto starts = static_cast<unsigned>(_mm_movemask_epi8(matches)) >> seen << seen;
        auto nuls =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b0, nul))) >> seen << seen;
        if (nuls != 0) {
            starts &= (nuls & (0u - nuls)) - 1;  // only those in front of the NUL
        }
        for (; starts != 0; starts &= starts - 1) {
            const std::size_t start = from + static_cast<std::size_t>(std::countr_zero(starts));
            // Separators may overlap (","," holds two that share a quote): the one found
            // first counts, and the next field begins behind it.
            if (start >= cutter.FieldBegin() && cutter.CutAt(start)) {
                return true;
            }
        }
        return nuls != 0;
    };
    if (size >= kReach) {
        for (; at + kReach <= size; at += kStep) {
            if (step(at, 0)) {
                return;
            }
        }
        // The last places, by one more step that ends at the text's end and skips what
        // has been looked at. (A separator cannot begin in the last two places.)
        if (at + 2 < size) {
            const std::size_t from = size - kReach;
            step(from, static_cast<unsigned>(at - from));
        }
        return;
    }
#endif
    for (; at + 2 < size && data[at] != '\0'; ++at) {
        if (at >= cutter.FieldBegin() && data[at] == kFieldSeparator[0] &&
            data[at + 1] == kFieldSeparator[1] && data[at + 2] == kFieldSeparator[2] &&
            cutter.CutAt(at)) {
            return;
        }
    }
}

// The same by the separator search of a double-byte code page, which starts anew at
// each field, since whether a byte begins a character depends on the bytes before it.
void CutWalking(std::string_view text, LeadByteTest isLeadByte, FieldCutter& cutter) noexcept {
    // Each search ends at the first NUL of its text, a tail of `text`; a separator found
    // lies in front of that NUL, so the first NUL of `text` ends every search.
    const std::string_view searched = text.substr(0, text.find('\0'));
    for (;;) {
        const std::size_t begin = cutter.FieldBegin();
        const std::size_t length =
            FindSeparator(searched.substr(begin), kFieldSeparator, isLeadByte);
        if (length == std::string_view::npos || cutter.CutAt(begin + length)) {
            return;
        }
    }
}

}  // namespace

EntryLineFields FindEntryLineFields(std::string_view line, LeadByteTest isLeadByte) noexcept {
    // The line without its first byte, the opening quote or whatever stands there.
    const std::size_t offset = line.empty() ? 0 : 1;
    const std::string_view rest = line.substr(offset);
    EntryLineFields fields;  // every one is set below
    FieldCutter cutter(rest, offset, fields);
    if (isLeadByte == nullptr) {
        CutInOnePass(rest, cutter);
    } else {
        CutWalking(rest, isLeadByte, cutter);
    }
    cutter.Finish();
    return fields;
}

}  // namespace tw
