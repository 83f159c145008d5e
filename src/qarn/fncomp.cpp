// Fuzzy name comparison and mixed-case output. Case tests and mappings are
// plain ASCII, independent of the host's locale.
#include "qarn/blanks.h"
#include "qarn/fncomp.h"

#include <algorithm>
#include <cstring>

#include "qarn/tidy_bytes.h"
#include "qarn/vmbasic.h"

namespace qarn {

namespace {

using Name = Text<151>;  // a tidied name as the comparison holds it

constexpr int kWordSlots = 20;   // words of one name that the word test keeps
constexpr std::size_t kWordLen = 101;

inline bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
using blanks::is_blank;
inline char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
// ASCII punctuation, as ispunct in the C locale.
inline bool is_punct(char c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
           (c >= 123 && c <= 126);
}

std::size_t count_nonblank(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !is_blank(c); }));
}

// How far b follows a character by character (tests 3 and 8).
bool sequence_passes(std::string_view a, std::string_view b) {
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    if (m < 6) return false;
    // 1-based; a position past the end of a matches nothing.
    auto at = [&](int k) -> int { return k >= 1 && k <= n ? static_cast<unsigned char>(a[k - 1]) : -1; };
    int count = 0, j = 1;
    for (int i = 1; i <= m; ++i) {
        const int c = static_cast<unsigned char>(b[i - 1]);
        if (m < n) {
            if (c == at(j)) {
                ++count;
                if (j < n) ++j;
            } else if (c == at(j + 1)) {
                ++count;
                if (j + 1 < n) j += 2;
            } else if (j < n) {
                ++j;
            }
        } else if (m == n) {
            if (c == at(j)) ++count;
            if (j < n) ++j;
        } else if (c == at(j)) {
            ++count;
            if (j < n) ++j;
        }
    }
    return (j - n + count) * 100 / m >= 70;
}

bool ratio_too_far(std::size_t n, std::size_t m) { return n / m > 2 || m / n > 2; }

// The name with a leading SAINT form cut off; empty when it has none.
Name drop_saint_prefix(std::string_view s) {
    // Every form begins with S: no other text has one at its start.
    if (s.empty() || s[0] != 'S') return {};
    int pos = 0, num = 0;
    if (!str_FIND_FIRST_SUBSTRING(s, pos, num,
                                  {"ST ", "ST.", "ST-", "STE-", "STE ", "SAINT ", "SAINT-", "SAINTE ", "SAINTE-"}) ||
        pos != 1)
        return {};
    const int keep_from = num <= 3 ? 4 : num <= 5 ? 5 : num <= 7 ? 7 : 8;
    return Name(Right(s, keep_from));
}

// The name with its first inner SAINT form taken out, when that lies at
// min_pos or later; false when there is none.
bool drop_saint_inner(std::string_view s, int min_pos, Name& out) {
    // Every form has an S after a blank or a hyphen: without one, none is there.
    bool s_after_gap = false;
    for (std::size_t i = 1; i < s.size() && !s_after_gap; ++i)
        s_after_gap = s[i] == 'S' && (s[i - 1] == ' ' || s[i - 1] == '-');
    if (!s_after_gap) return false;
    int pos = 0, num = 0;
    if (!str_FIND_FIRST_SUBSTRING(s, pos, num,
                                  {" ST ", " ST.", " ST-", "-ST-", " STE ", " STE-", "-STE-", " SAINT ",
                                   " SAINT-", "-SAINT-", " SAINTE ", " SAINTE-", "-SAINTE-"}) ||
        pos < min_pos)
        return false;
    const int token = num <= 4 ? 4 : num <= 7 ? 5 : num <= 10 ? 7 : 8;
    out.assign(Left(s, pos - 1));
    out.append(Right(s, pos + token));
    return true;
}

// Words of a name for the word test: at most kWordSlots kept, all counted.
struct Words {
    Name text;
    std::string_view w[kWordSlots];
    int kept = 0;
    int count = 0;
};

void split_words(std::string_view name, Words& out) {
    Text<152> t;
    for (char c : name) {
        if (c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U' || is_lower(c)) continue;
        if (is_punct(c) && c != '&' && c != '-' && c != '.' && c != '@') continue;
        t.push_back(c);
    }
    t.push_back('^');
    // Each word is stored blank-free and cut to its work slot.
    std::string_view rest = t.view();
    std::size_t used = 0;
    char* store = out.text.data();
    char buf[Name::capacity + 1];
    std::size_t blen = 0;
    while (!rest.empty()) {
        // The first of ". ", ",", " ", "-", "." and "^" (numbered 1 to 6), as
        // str_FIND_FIRST_SUBSTRING finds it: the earliest, ". " before ".".
        int pos = 0, num = 0;
        for (std::size_t i = 0; i < rest.size() && num == 0; ++i) {
            switch (rest[i]) {
            case '.': num = i + 1 < rest.size() && rest[i + 1] == ' ' ? 1 : 5; break;
            case ',': num = 2; break;
            case ' ': num = 3; break;
            case '-': num = 4; break;
            case '^': num = 6; break;
            default: continue;
            }
            pos = static_cast<int>(i) + 1;
        }
        if (num == 0) break;
        std::string_view word = rest.substr(0, static_cast<std::size_t>(pos - 1));
        ++out.count;
        if (out.kept < kWordSlots) {
            blen = 0;
            for (char c : word)
                if (!is_blank(c) && blen < kWordLen) buf[blen++] = c;
            const std::size_t k = std::min(blen, Name::capacity - used);
            std::memcpy(store + used, buf, k);
            out.w[out.kept++] = std::string_view(store + used, k);
            used += k;
        }
        if (num == 6) break;
        rest.remove_prefix(std::min(rest.size(), static_cast<std::size_t>(pos - 1 + (num == 1 ? 2 : 1))));
    }
}

// Test 10: 1 "Y", 0 no answer.
bool word_test(std::string_view a, std::string_view b) {
    Words wa, wb;
    split_words(a, wa);
    split_words(b, wb);
    bool taken[kWordSlots] = {};
    int matches = 0;
    for (int i = 0; i < wa.kept; ++i) {
        const std::string_view x = wa.w[i];
        for (int k = 0; k < wb.kept; ++k) {
            const std::string_view y = wb.w[k];
            if (x.starts_with(y)) {
                if (!y.empty() && y.size() == x.size() && !taken[k]) {
                    taken[k] = true;
                    ++matches;
                }
            } else if (!x.empty() && is_digit(x[0])) {
                --matches;
            }
        }
    }
    const int na = wa.count, nb = wb.count;
    if (nb == 1) return matches == 1 && na == 1;
    if (nb == 2) return na == 1 ? matches > 0 : matches == 2;
    if (nb >= 3 && nb <= 9) return matches > (nb - 1) / 2 && na - nb <= 1;
    return false;
}

}  // namespace

char COMPARE(std::string_view given, std::string_view reference) {
    // 1. Tidied forms.
    Name a(Edit(given, TIDY));
    Name b(Edit(reference, TIDY));
    if (a.empty() || b.empty()) return 'N';
    if (a == b.view()) return 'Y';

    // 2. Lengths too far apart; a short numeric reference.
    if (ratio_too_far(a.size(), b.size())) return 'N';
    if (is_digit(b[0]) && b.size() < 3) return 'N';

    // 3.
    if (sequence_passes(a, b)) return 'Y';

    // 4. SAINT forms: compare without them when both names have one.
    {
        Name xa = drop_saint_prefix(a);
        Name xb = drop_saint_prefix(b);
        drop_saint_inner(a, 1, xa);
        drop_saint_inner(b, 2, xb);
        if (!xa.empty() && !xb.empty()) {
            a = xa;
            b = xb;
        }
    }

    // 5.
    if (ratio_too_far(a.size(), b.size())) return 'N';

    // 6. Consonant skeletons.
    const XlateText ka = xlate(a, "AEIOU .aeiou");
    const XlateText kb = xlate(b, "AEIOU .aeiou");
    if (!kb.empty() && ka == kb.view()) return 'Y';

    // 7. Skeleton characters in place.
    if (!ka.empty() && !kb.empty()) {
        std::size_t same = 0;
        for (std::size_t k = 0; k < kb.size(); ++k)
            if (k < ka.size() && ka[k] == kb[k]) ++same;
        const std::size_t letters = count_nonblank(b);
        if (letters > 0) {
            const float x = static_cast<float>(same * 100) / static_cast<float>(letters);
            if (x > 75.0f && x < 110.0f) return 'Y';
        }
    }

    // 8.
    if (sequence_passes(a, b)) return 'Y';

    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());

    // 9. What of the reference the given name leaves unused.
    {
        Name c;
        for (char ch : b.view())
            if (!is_blank(ch) && !(is_punct(ch) && ch != '&' && ch != '@')) c.push_back(ch);
        for (char ch : a.view()) {
            if (void* hit = std::memchr(c.data(), ch, c.size())) *static_cast<char*>(hit) = ' ';
        }
        const int left = static_cast<int>(count_nonblank(c));
        if (left * 100 / m <= 10 && std::abs(n - m) <= 3) return 'Y';
    }

    // 10.
    if (word_test(a, b)) return 'Y';

    // 11.
    if (std::find_if(a.view().begin(), a.view().end(), is_blank) != a.view().end()) return 'N';

    // 12. Characters of the given name in order within the reference.
    int t = 0, r = 1;
    for (char ch : a.view()) {
        const int p = Pos(b, std::string_view(&ch, 1), r);
        if (p > 0) {
            ++t;
            r = p + 1;
        }
    }
    return t * 100 / std::max(n, m) > 75 ? 'Y' : 'N';
}

void CHECK_WORD(std::string_view word, int* flag, CaseText& out) {
    // Words that are written capitalised even without a vowel.
    static constexpr std::string_view kKeep[] = {
        "ctr", "st",  "blvd", "ch",  "crnrs", "crt", "dr",  "fwy", "gdns", "grnds", "hts",
        "hghlds", "hwy", "lmts", "mt", "mtn", "pk", "pky", "pl", "pt", "pvt", "rg",
        "rd", "rdpt", "sq", "wynd", "mr", "mrs", "mr&mrs", "ng,", "ng", "ltd"};
    // No vowel, Y, blank, dot or unprintable character (all are what the
    // vowel-free test would drop); a word longer than a translated text never passes.
    // Tested before the kept words: most words fail here, and either test alone
    // leaves the word as it is.
    if (word.size() > XlateText::capacity) return;
    for (char c : word) {
        switch (c) {
        case 'A': case 'E': case 'I': case 'O': case 'U': case 'Y': case ' ': case '.':
        case 'a': case 'e': case 'i': case 'o': case 'u': case 'y':
            return;
        default:
            if (c != '\t' && (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)) return;
        }
    }
    for (std::string_view p : kKeep)
        if (!word.empty() && word[0] == p[0] && word.starts_with(p)) return;  // first byte before the call
    for (char c : word) out.push_back(to_upper(c));
    if (flag) *flag = 1;
}

namespace {

void upper_into(std::string_view w, CaseText& out) {
    for (char c : w) out.push_back(to_upper(c));
}

// Appends the mixed-case form of the word w to out. Written straight into the
// result: out never has room for more than a word's form would hold.
void case_word(std::string_view w, CaseText& out) {
    if (!w.empty() && is_digit(w[0])) {
        // Ordinals stay small (1st, 22nd); other numbers get capital letters (12A).
        const bool ordinal = w.find("st") != w.npos || w.find("nd") != w.npos ||
                             w.find("rd") != w.npos || w.find("th") != w.npos;
        if (ordinal)
            out.append(w);
        else
            upper_into(w, out);
        return;
    }
    int flag = 0;
    CHECK_WORD(w, &flag, out);
    if (flag) return;
    if (w == "po" || w.starts_with("fmo") || w.starts_with("mpo") || w.starts_with("rpo")) {
        upper_into(w, out);
        return;
    }
    std::size_t i;
    if (w.starts_with("mc") && w.size() > 2) {
        out.append("Mc");
        out.push_back(to_upper(w[2]));
        i = 3;
    } else {
        out.push_back(w == "of" ? w[0] : to_upper(w[0]));
        i = 1;
    }
    const std::size_t n = w.size();
    while (i < n) {
        const char c = w[i];
        out.push_back(c);
        if (is_digit(c) || is_lower(c)) {
            ++i;
        } else if (c == '\'') {
            // O'Brien, D'Arcy; but a closing s stays small (John's).
            if (i + 1 < n) out.push_back(w[i + 1] == 's' ? (i + 2 == n ? 's' : 'S') : to_upper(w[i + 1]));
            i += 2;
        } else if (c == '-' || c == '.') {
            if (i + 1 < n) out.push_back(to_upper(w[i + 1]));
            i += 2;
        } else if (i + 2 == n) {
            out.push_back(w[i + 1]);
            i += 2;
        } else {
            ++i;
        }
    }
}

// Only the tab and 32 to 126 go on to the words, and the accent key 0xA2
// (U circumflex), the one key outside that range.
struct KeptBytes {
    bool kept[256] = {};
    constexpr KeptBytes() {
        for (int c = 32; c <= 126; ++c) kept[c] = true;
        kept[static_cast<unsigned char>('\t')] = true;
        kept[0xA2] = true;
    }
};
constexpr KeptBytes kept_bytes;

}  // namespace

std::string_view SHIFT_CASE(char* text, std::size_t cap, CaseText& out) {
    const std::string_view in = text == nullptr ? std::string_view() : std::string_view(text, ::strnlen(text, cap));
    if (blanks::blank_free_empty(in)) {
        out.assign(" ");
        return out.view();
    }

    // Tidied and lower case (152 plus 64), written back: never longer than before.
    EditText low;
    if (in.size() > EditText::capacity) {
        low = Edit(in, TIDY | LOWER);
    } else {
        // Trailing blanks (the padding of most fields) give nothing: cut a word
        // at a time first.
        const std::string_view text_in = blanks::rtrim(in);
        char run = 0;
        low.written(tidy_bytes::append<tidy_bytes::Case::lower>(low.data(), 0, text_in.data(), text_in.size(), run));
    }
    const std::size_t back = std::min(low.size(), cap - 1);
    std::memmove(text, low.data(), back);
    text[back] = '\0';

    // Filtered into a copy only when a byte goes; the last word then ends at
    // the text's end instead of at an appended caret. low has no trailing blank.
    auto kept = [](char c) { return kept_bytes.kept[static_cast<unsigned char>(c)]; };
    EditText work;
    std::string_view rest = low.view();
    if (!std::all_of(rest.begin(), rest.end(), kept)) {
        for (char c : low.view())
            if (kept(c)) work.push_back(c);
        work.append("^ ");
        rest = work.view();
    }
    out.assign(" ");
    while (true) {
        // A byte loop: find_first_of asks memchr about each byte.
        std::size_t at = 0;
        while (at < rest.size() && rest[at] != ' ' && rest[at] != '^') ++at;
        if (at == rest.size()) at = rest.npos;
        case_word(rest.substr(0, at), out);
        out.push_back(' ');
        if (at == rest.npos || rest[at] == '^') break;  // a caret in the text ends it there
        rest.remove_prefix(at + 1);
    }
    return blanks::trim_both(out.view());
}

CaseText SHIFT_CASE(char* text, std::size_t cap) {
    CaseText out;
    return CaseText(SHIFT_CASE(text, cap, out));
}

}  // namespace qarn
