// The address parser: tokenizer, recognisers and the parse driver.
//
// Every word access goes through the helpers below, which treat an index
// outside the word array as an empty, unflagged slot, so look-ahead and
// look-behind can never leave the array. Table scans cover the loaded rows
// only, and an empty word never matches a row.
#include "qarn/parse.h"

#include <algorithm>
#include <cstring>

#include "qarn/engine.h"
#include "qarn/uniq_err.h"

namespace qarn {

void Unique_err(Engine& e, int code, int* count);

namespace {

using sv = std::string_view;

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_cap(char c) { return c >= 'A' && c <= 'Z'; }

sv rtrim(sv s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}
sv ltrim(sv s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}
sv trim(sv s) { return ltrim(rtrim(s)); }
bool begins(sv w, sv p) { return w.substr(0, p.size()) == p; }
bool has_digit(sv w) {
    return std::any_of(w.begin(), w.end(), [](char c) { return is_digit(c); });
}
bool starts_digit(sv w) { return !w.empty() && is_digit(w[0]); }
bool digit19(sv w) { return !w.empty() && w[0] >= '1' && w[0] <= '9'; }
// Empty once all blanks are removed.
bool blank_free_empty(sv s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return is_blank(c); });
}
std::size_t blank_free_len(sv s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !is_blank(c); }));
}

// Blank runs squeezed to their first character, then the ends trimmed as asked.
template <std::size_t N>
Text<N> tidy(sv s, bool lead, bool trail) {
    Text<N> t;
    bool prev_blank = false;
    for (char c : s) {
        bool b = is_blank(c);
        if (b && prev_blank) continue;
        prev_blank = b;
        t.push_back(c);
    }
    sv v = t.view();
    if (lead) v = ltrim(v);
    if (trail) v = rtrim(v);
    return Text<N>(v);
}

// Joins a and b with one blank.
template <std::size_t N>
Text<N> join(sv a, sv b) {
    Text<N> t(a);
    t.push_back(' ');
    t.append(b);
    return t;
}

struct Words {
    ParserState& p;
    sv word(int k) const {
        return (k >= 0 && k < WordArray::slots) ? p.Street.word_slot[k].view() : sv{};
    }
    sv flag(int k) const {
        return (k >= 0 && k < WordArray::slots) ? p.Street.word_used[k].view() : sv{};
    }
    bool free(int k) const {
        sv f = flag(k);
        return f.empty() || f[0] != 'Y';
    }
    bool exactly_free(int k) const { return flag(k) == "N"; }
    void use(int k) {
        if (k >= 0 && k < WordArray::slots) p.Street.word_used[k].set("Y");
    }
    void set_word(int k, sv w) {
        if (k >= 0 && k < WordArray::slots) p.Street.word_slot[k].set(w);
    }
    void chunk(int k, char c) {
        if (k >= 0 && k < WordArray::slots) p.EXTRA_CHUNK[k].set(sv(&c, 1));
    }
    // The word goes to the extra information, trimmed at both ends, flag "N".
    void to_extra(int k) {
        append_extra(word(k));
        chunk(k, 'N');
    }
    void append_extra(sv w) {
        auto t = join<400>(p.EXTRA_INFO.view(), w);
        p.EXTRA_INFO.set(trim(t.view()));
    }
    void lang_append(char c) {
        if (c == '\0') return;
        std::size_t n = p.Orig_language.size();
        if (n < 10) {
            p.Orig_language.b[n] = c;
            p.Orig_language.b[n + 1] = '\0';
        }
    }
    void lang_front(char c) {
        if (c == '\0') return;
        Text<10> t(sv(&c, 1));
        t.append(p.Orig_language.view());
        p.Orig_language.set(t.view());
    }
};

template <int N>
int loaded(const RefTable<N>& t) {
    return std::clamp(t.count, 0, N);
}
template <int N>
sv row_text(const RefTable<N>& t, int i) {
    return rtrim(t.text[i].view());
}
template <int N>
sv row_a(const RefTable<N>& t, int i) {
    return rtrim(t.field_a[i].view());
}
// The first two characters of field_a, blank-padded to two.
template <int N>
void set_two(Field<2>& f, const RefTable<N>& t, int i) {
    char d[2] = {' ', ' '};
    sv a = t.field_a[i].view();
    std::memcpy(d, a.data(), std::min<std::size_t>(a.size(), 2));
    f.set(sv(d, 2));
}

}  // namespace

// ---------------------------------------------------------------- tokenizer

int split_up(Engine& e, sv text) {
    ParserState& p = e.parse;
    WordArray& S = p.Street;
    for (int i = 0; i < WordArray::slots; ++i) {
        S.word_slot[i].clear();
        S.word_used[i].clear();
    }
    p.word_count = 1;
    static constexpr sv seps[] = {" - ", ". ", ",", "#", " ", "^"};
    auto store = [&](sv w) {
        // Words beyond the array's capacity are dropped.
        if (p.word_count <= WordArray::max_words) {
            S.word_slot[p.word_count].set(w);
            S.word_used[p.word_count].set("N");
            return true;
        }
        return false;
    };
    sv rest = text;
    for (;;) {
        std::size_t at = sv::npos;
        int which = -1;
        for (int s = 0; s < 6; ++s) {
            std::size_t q = rest.find(seps[s]);
            if (q < at) {
                at = q;
                which = s;
            }
        }
        if (which < 0) return 0;
        sv w, next;
        switch (which) {
            case 0: w = rest.substr(0, at); next = rest.substr(at + 3); break;
            case 1: w = rest.substr(0, at + 1); next = rest.substr(at + 2); break;
            case 3: w = rest.substr(0, at + 1); next = rest.substr(at + 1); break;
            case 5: store(rest.substr(0, at)); return 1;
            default: w = rest.substr(0, at); next = rest.substr(at + 1); break;
        }
        if (store(w)) ++p.word_count;
        rest = next;
    }
}

void remove_empties(Engine& e) {
    ParserState& p = e.parse;
    WordArray& S = p.Street;
    int& wc = p.word_count;
    wc = std::min(wc, WordArray::slots) - 1;
    if (wc < 1) return;
    for (int i = 1; i <= wc; ++i) {
        sv w = S.word_slot[i].view();
        bool lettered = std::any_of(w.begin(), w.end(), is_cap);
        if (lettered && w.find('-') == sv::npos) {
            Text<50> t;
            for (char c : w) {
                unsigned char u = static_cast<unsigned char>(c);
                if (c == '.') continue;
                if (c == '\t' || (u >= 32 && u <= 126)) t.push_back(c);
            }
            S.word_slot[i].set(t.view());
        }
        if (rtrim(S.word_slot[i].view()).empty()) {
            for (int j = i; j < wc; ++j) S.word_slot[j] = S.word_slot[j + 1];
            S.word_slot[wc].clear();
            --wc;
        }
    }
}

void Lonesome_char(Engine& e, int* error_count, char letter) {
    ParserState& p = e.parse;
    Words W{p};
    int& wc = p.word_count;
    const sv one(&letter, 1);
    int i = 0;
    for (int k = 1; k <= wc; ++k) {
        if (rtrim(W.word(k)) == one) {
            i = k;
            break;
        }
    }
    if (i == 0) return;
    if (i == 1) {
        if (!digit19(W.word(2))) return;
        if (digit19(W.word(3))) {
            W.set_word(1, "APT");
            Unique_err(e, 89, error_count);
        } else {
            p.BEFORE.suite_number.set(one);
            W.use(1);
        }
        return;
    }
    if (!digit19(W.word(i - 1))) {
        if (i == wc) return;
        static constexpr sv designators = "*SUITE*UNIT*APP*APT*#*BUREAU*UNITE*";
        if (designators.find(W.word(i - 1)) != sv::npos) return;
        if (!digit19(W.word(i + 1))) return;
        W.set_word(i, "APT");
        Unique_err(e, 89, error_count);
        return;
    }
    sv next = W.word(i + 1);
    if (next.empty() || !is_cap(next[0])) return;
    // The letter becomes the civic number's suffix; the word stays within its width.
    Text<50> joined(W.word(i - 1));
    joined.push_back(letter);
    W.set_word(i - 1, joined.view());
    for (int j = i; j < wc; ++j) p.Street.word_slot[j] = p.Street.word_slot[j + 1];
    p.Street.word_slot[wc].clear();
    --wc;
    Unique_err(e, 8, error_count);
}

int Suite_hyphen(Engine& e) {
    ParserState& p = e.parse;
    WordArray& S = p.Street;
    int& wc = p.word_count;
    int result = 0;
    if (wc < 1) return 0;
    for (int i = 1; i <= wc; ++i) {
        sv w = S.word_slot[i].view();
        std::size_t h = w.find('-');
        if (h == sv::npos || w.empty() || !is_digit(w[0]) || i == wc) continue;
        // A split needs a free slot; a full array keeps the word whole.
        if (wc >= WordArray::max_words) break;
        for (int j = wc; j >= i; --j) {
            S.word_slot[j + 1] = S.word_slot[j];
            S.word_used[j + 1] = S.word_used[j];
        }
        Field<50> whole = S.word_slot[i];
        sv ws = whole.view();
        S.word_slot[i + 1].set(ws.substr(h + 1));
        S.word_used[i + 1].set("N");
        S.word_slot[i].set(ws.substr(0, h));
        p.BEFORE.suite_designator.set("HYPHEN");
        ++wc;
        result = 1;
    }
    return result;
}

// ---------------------------------------------------------------- direction

void Search_direct(Engine& e, int* error_count) {
    ParserState& p = e.parse;
    Words W{p};
    const auto& T = e.tables.VQDIRECT;
    const int n = loaded(T);
    Field<2>& dir = p.BEFORE.street_direction;
    p.DIR_CHUNK = 0;
    int found = 0;
    for (int k = p.word_count; k >= 1 && found == 0; --k) {
        if (!W.free(k)) continue;
        sv w = W.word(k);
        if (w.empty()) continue;
        for (int i = 0; i < n; ++i) {
            if (w == row_text(T, i)) {
                set_two(dir, T, i);
                W.lang_append(T.code[i]);
                Unique_err(e, i <= 19 ? 92 : 14, error_count);
            } else if (w == row_a(T, i)) {
                set_two(dir, T, i);
                sv a = row_a(T, i);
                W.lang_append(a == "W" || a == "O" ? T.code[i] : 'B');
            } else {
                continue;
            }
            W.use(k);
            found = k;
            break;
        }
    }
    p.DIR_CHUNK = found;

    const char d0 = dir.b[0];
    if ((d0 == 'E' || d0 == 'O' || d0 == 'W') && found - 1 >= 1 && W.free(found - 1)) {
        sv w = rtrim(W.word(found - 1));
        if (w.empty()) return;
        for (int i = 0; i < n; ++i) {
            if (w != row_text(T, i) && w != row_a(T, i)) continue;
            Unique_err(e, i <= 14 ? 92 : 14, error_count);
            sv a = row_a(T, i);
            if (a == "N" || a == "S") {
                char two[2] = {a[0], d0};
                dir.set(sv(two, 2));
                W.use(found - 1);
                return;
            }
        }
    }
}

// ---------------------------------------------------------------- installation and box

void Post_install(Engine& e, int* error_count) {
    ParserState& p = e.parse;
    Words W{p};
    ParsedAddress& B = p.BEFORE;
    const auto& T = e.tables.VQINSTALL;
    const int n = loaded(T);
    const int wc = p.word_count;
    auto err = [&](int c) { Unique_err(e, c, error_count); };

    int inst_word = 0;
    Field<6> deferred;
    deferred.set(" ");
    Text<120> name;  // kept within 15 characters by the rules below

    // Position of the earliest digit or '#' in w: 0 none, 1 digit, 2 '#'.
    auto earliest = [](sv w, bool hash) {
        for (char c : w) {
            if (is_digit(c)) return 1;
            if (hash && c == '#') return 2;
        }
        return 0;
    };

    for (int k = wc; k >= 1; --k) {
        if (!W.free(k)) continue;
        sv w = W.word(k);
        if (w.empty()) continue;
        int h = -1;
        for (int r = 0; r < n; ++r) {
            if (w == row_text(T, r)) {
                h = r;
                break;
            }
        }
        if (h < 0) continue;
        const sv text = row_text(T, h);
        const sv fa = T.field_a[h].view();
        if (h == 14 || h == 16 || h == 19 || h == 20) {
            err(42);
            err(81);
        }

        if (begins(text, "BOX")) {
            if (begins(W.word(k + 1), "CTR") && begins(W.word(k - 1), "POSTAL")) {
                W.use(k - 1);
                W.use(k);
                W.use(k + 1);
                B.installation_qualifier.set("POSTAL BOX CTR");
                continue;
            }
            if (begins(W.word(k - 1), "PO")) {
                W.use(k - 1);
            } else if (begins(W.word(k - 1), "OFFICE")) {
                W.use(k - 1);
                if (begins(W.word(k - 2), "POST")) {
                    W.use(k - 2);
                    err(92);
                }
            } else {
                err(30);
            }
            W.use(k);
            B.box_type.set("PO Box");
            int kind = earliest(W.word(k + 1), true);
            if (kind == 2) {
                B.box_number.set(W.word(k + 2));
                W.use(k + 1);
                W.use(k + 2);
                err(30);
            } else if (kind == 1) {
                B.box_number.set(W.word(k + 1));
                W.use(k + 1);
            }
            continue;
        }

        sv next = W.word(k + 1);
        auto box_word = [](sv x) {
            int letters = (x.find('X') != sv::npos) + (x.find('O') != sv::npos) +
                          (x.find('B') != sv::npos);
            return letters >= 2 || begins(x, "BAG");
        };
        if (begins(fa, "PO") && box_word(next)) {
            if (!begins(next, "BOX")) {
                err(28);
                err(81);
            }
            W.use(k);
            W.use(k + 1);
            int num = k + 2;
            if (begins(W.word(k + 2), "#")) {
                err(30);
                W.use(k + 2);
                num = k + 3;
            }
            B.box_type.set("PO Box");
            if (has_digit(W.word(num))) {
                B.box_number.set(W.word(num));
                W.use(num);
            }
            continue;
        }

        if (text == "CP" && earliest(next, true) != 0) {
            if (earliest(next, true) == 2) {
                B.box_number.set(W.word(k + 2));
                W.use(k + 1);
                W.use(k + 2);
            } else {
                B.box_number.set(next);
                W.use(k + 1);
            }
            continue;
        }

        bool at_once = false;
        if (begins(text, "LETTER") && begins(next, "CARRIER")) {
            W.use(k + 1);
            if (begins(W.word(k + 2), "DEPOT")) {
                W.use(k + 2);
                at_once = true;
            }
        } else if (begins(text, "RETAIL") && begins(next, "POSTAL")) {
            W.use(k + 1);
            if (begins(W.word(k + 2), "OUTLET")) {
                W.use(k + 2);
                at_once = true;
            }
        }
        if (!at_once) {
            if (begins(fa, "LCD") || begins(fa, "PDF") || begins(fa, "RPO") ||
                begins(fa, "PO") || begins(fa, "CP")) {
                deferred = T.field_a[h];
                inst_word = k;
                continue;
            }
        }

        // Taken at once, with the installation's name from the words after it.
        auto nospace = [](sv s) {
            Text<40> t;
            for (char c : s)
                if (!is_blank(c)) t.push_back(c);
            return t;
        };
        if (nospace(T.text[h].view()).view() != nospace(fa).view()) err(92);
        B.installation_type = T.field_a[h];
        W.lang_append(T.code[h]);
        W.use(k);
        bool name_mode = true;
        for (int j = k + 1; j <= wc; ++j) {
            if (!W.free(j)) continue;
            if (!name_mode) {
                W.to_extra(j);
            } else {
                auto t = join<120>(name.view(), W.word(j));
                if (ltrim(t.view()).size() > 15) {
                    name_mode = false;
                    W.to_extra(j);
                } else {
                    name.assign(trim(t.view()));
                    if (wc - j > 2) name_mode = false;
                }
            }
            W.use(j);
        }
        if (blank_free_empty(B.installation_qualifier.view()))
            B.installation_qualifier.set(trim(name.view()));
    }

    if (deferred.b[0] == ' ') return;
    if (rtrim(B.installation_type.view()).empty()) {
        B.installation_type = deferred;
        W.use(inst_word);
    }
    for (int j = inst_word + 1; j <= wc; ++j) {
        if (!W.free(j)) continue;
        auto t = join<120>(name.view(), W.word(j));
        if (t.size() <= 15) {
            name.assign(trim(t.view()));
            W.use(j);
        } else {
            for (int m = j; m <= wc; ++m) {
                if (!W.free(m)) continue;
                W.to_extra(m);
                W.use(m);
            }
            break;
        }
    }
    B.installation_qualifier.set(ltrim(name.view()));
}

// ---------------------------------------------------------------- delivery mode

void Find_delmode(Engine& e, int* error_count) {
    ParserState& p = e.parse;
    Words W{p};
    ParsedAddress& B = p.BEFORE;
    const auto& T = e.tables.VQDELIVERY;
    const int wc = p.word_count;
    auto err = [&](int c) { Unique_err(e, c, error_count); };

    // The search list: the first 26 rows, ending at the first empty name
    // after the first entry.
    constexpr int list_max = 26;
    const int n = std::min(loaded(T), list_max);
    auto name_of = [&](int r) { return (r >= 0 && r < loaded(T)) ? row_text(T, r) : sv{}; };
    auto fa_of = [&](int r) { return (r >= 0 && r < loaded(T)) ? T.field_a[r].view() : sv{}; };

    for (int k = wc; k >= 1; --k) {
        if (!W.free(k)) continue;
        sv w = W.word(k);
        if (w.empty()) continue;
        int r = -1;
        for (int i = 0; i < n; ++i) {
            sv nm = name_of(i);
            if (nm.empty()) {
                if (i == 0) continue;
                break;
            }
            if (begins(w, nm)) {
                r = i;
                break;
            }
        }
        if (r < 0) continue;
        sv N = name_of(r);
        const sv A = fa_of(r);

        if (begins(A, "PO Box") || begins(A, "CP") || begins(A, "MR") || begins(A, "PR") ||
            begins(A, "GD")) {
            if (begins(w, "CASE") && !begins(W.word(k + 1), "POST")) continue;
            if (blank_free_len(N) != blank_free_len(w)) continue;
        } else if (N == "RURAL") {
            if (w.size() > 5 && w != "RURALE") {
                err(20);
                err(81);
                W.set_word(k, "RURALE");
                w = W.word(k);
            }
        } else if (blank_free_len(N) != blank_free_len(w)) {
            err(20);
            err(81);
        }
        W.lang_append(T.code[r]);
        if ((begins(N, "MR") || begins(N, "SS") || begins(N, "RR") || begins(N, "GD")) &&
            w.size() != 2)
            return;

        if (begins(A, "CP") || begins(A, "PO Box") || begins(A, "Box")) {
            bool after_case = false;
            if (begins(A, "CP")) {
                B.box_type.set("CP");
                if (begins(N, "CASE")) {
                    if (W.word(k + 1) == "POSTALE") {
                        err(92);
                    } else {
                        err(30);
                        err(81);
                    }
                    W.use(k + 1);
                    after_case = true;
                }
                if (begins(N, "POSTALE") && begins(W.word(k - 1), "C")) {
                    if (W.word(k - 1) == "CASE") {
                        err(92);
                    } else {
                        err(30);
                        err(81);
                    }
                    W.use(k - 1);
                }
            } else {
                B.box_type.set("PO Box");
                if (begins(W.word(k - 1), "PO")) {
                    W.use(k - 1);
                } else if (begins(W.word(k - 1), "OFFICE")) {
                    W.use(k - 1);
                    if (begins(W.word(k - 2), "POST")) W.use(k - 2);
                }
            }
            W.use(k);
            int j = k + 1;
            if (begins(W.word(k + 1), "#")) {
                err(30);
                W.use(k + 1);
                ++j;
            }
            if (after_case) ++j;
            if (has_digit(W.word(j))) {
                B.box_number.set(W.word(j));
                W.use(j);
            }
            return;
        }

        if (begins(A, "GD")) {
            if ((begins(N, "GEN") && !begins(w, "GENERAL")) ||
                (begins(N, "DEL") && !begins(w, "DELIVERY"))) {
                err(36);
                err(81);
            }
            if (begins(N, "GEN")) {
                sv nx = W.word(k + 1);
                if (nx.substr(0, 3) == "DEL") {
                    W.use(k + 1);
                    if (nx == "DELIVERY") {
                        err(92);
                    } else {
                        err(36);
                        err(81);
                        p.GD_FLAG.set("G");
                    }
                } else {
                    if (wc == 1) {
                        B.general_delivery.set(A.substr(0, 2));
                        W.use(k);
                    }
                    return;
                }
            }
            if (begins(N, "DELIVERY")) {
                sv pv = W.word(k - 1);
                if (begins(pv, "GEN") || begins(pv, "GEMERAL") || begins(pv, "GNERAL")) {
                    W.use(k - 1);
                    if (pv != "GENERAL") {
                        err(36);
                        err(81);
                        p.GD_FLAG.set("G");
                    }
                } else {
                    return;
                }
            }
            if (k > 3) {
                B.service_type.set("GD");
                B.route_number.set("");
                W.use(k);
                return;
            }
            if (begins(w, "GD")) {
                if (w.size() == 2) {
                    p.GD_FLAG.set("G");
                } else {
                    p.GD_FLAG.set("N");
                    continue;
                }
            }
            B.general_delivery.set(A.substr(0, 2));
            W.use(k);
            return;
        }

        // The route family.
        bool next_taken = false;
        bool pair = false;
        int svc = r;
        if (begins(A, "MR")) {
            if (w == "MOBILE") {
                if (!begins(W.word(k + 1), "ROUTE")) return;
                W.use(k + 1);
                err(92);
                next_taken = true;
            } else if (!(starts_digit(W.word(k + 1)) || wc == 1)) {
                return;
            }
        }
        if (begins(A, "PR")) {
            if (rtrim(N).size() != rtrim(w).size()) continue;
            auto set_gd = [&] {
                B.general_delivery.set(A.substr(0, 2));
                W.use(k);
            };
            if (begins(N, "POSTE")) {
                sv nx = W.word(k + 1);
                if (begins(nx, "R")) {
                    W.use(k + 1);
                    if (nx == "RESTANTE") {
                        err(92);
                    } else {
                        err(36);
                        err(81);
                        p.GD_FLAG.set("P");
                    }
                    set_gd();
                    return;
                }
                if (wc == 1) {
                    set_gd();
                    return;
                }
                continue;
            }
            if (begins(N, "RESTANTE")) {
                sv pv = W.word(k - 1);
                if (!begins(pv, "P")) return;
                W.use(k - 1);
                if (pv == "POSTE") {
                    err(92);
                } else {
                    err(36);
                    err(81);
                    p.GD_FLAG.set("P");
                }
                set_gd();
                return;
            }
            set_gd();
            if (begins(w, "PR")) p.GD_FLAG.set("P");
            return;
        }
        if (begins(A, "RR")) {
            if (begins(w, "RURALE")) {
                sv pv = W.word(k - 1);
                if (!begins(pv, "R")) continue;
                if (pv != "ROUTE") {
                    err(24);
                    err(81);
                }
                W.use(k);
                W.use(k - 1);
                err(92);
                ++svc;
                N = name_of(svc);
            }
            if (begins(N, "ROUTE")) {
                bool to_3 = false;
                if (begins(W.word(k - 1), "R")) {
                    if (W.word(k - 1) != "RURAL") {
                        err(24);
                        err(81);
                    }
                    ++svc;
                    W.use(k);
                    W.use(k - 1);
                    err(92);
                    to_3 = begins(W.word(k + 1), "R");
                } else {
                    if (!begins(W.word(k + 1), "R")) continue;
                    to_3 = true;
                }
                if (to_3) {
                    if (!begins(W.word(k + 1), "RURALE")) {
                        err(24);
                        err(81);
                    }
                    ++svc;
                    W.use(k);
                    W.use(k + 1);
                    err(92);
                    next_taken = true;
                }
                pair = true;
                if (begins(W.word(k - 1), "MOBILE")) continue;
            }
            if (w == "RURAL") {
                if (begins(W.word(k + 1), "R")) {
                    if (W.word(k + 1) != "ROUTE") {
                        err(24);
                        err(81);
                    }
                    W.use(k);
                    W.use(k + 1);
                    err(92);
                    pair = true;
                    next_taken = true;
                } else if (begins(W.word(k - 1), "R")) {
                    if (!begins(W.word(k - 1), "ROUTE")) {
                        err(24);
                        err(81);
                    }
                    W.use(k);
                    W.use(k - 1);
                    err(92);
                    pair = true;
                }
                if (!pair) continue;
            }
            if (begins(w, "SERVICE")) {
                if (begins(W.word(k - 1), "S")) {
                    if (!begins(W.word(k - 1), "SUBURBAN")) {
                        err(24);
                        err(81);
                    }
                    W.use(k);
                    W.use(k - 1);
                    err(92);
                    pair = true;
                } else if (begins(W.word(k + 1), "S")) {
                    if (!begins(W.word(k + 1), "SUBURBAIN")) {
                        err(24);
                        err(81);
                    }
                    W.use(k);
                    W.use(k + 1);
                    err(92);
                    pair = true;
                    next_taken = true;
                }
                if (!pair) continue;
            }
        }
        if (begins(fa_of(svc), "SS")) {
            if (begins(W.word(k + 1), "SERVICE")) {
                W.use(k + 1);
                err(92);
                next_taken = true;
            } else if (begins(W.word(k + 1), "RTE")) {
                err(24);
                W.use(k);
                W.use(k + 1);
                next_taken = true;
            } else if (rtrim(W.word(k - 1)) == "SERVICE") {
                W.use(k - 1);
                err(92);
            } else if (!begins(w, "SS") && !pair) {
                continue;
            }
        }
        if (begins(w, "MOBILE") && !begins(W.word(k + 1), "ROUTE")) continue;

        B.service_type.set(fa_of(svc).substr(0, 2));
        W.use(k);
        const std::size_t L = name_of(svc).size();
        if (w.size() > L && w.size() <= 8) {
            if (is_digit(w[L])) {
                B.route_number.set(w.substr(L, 6));
                return;
            }
            if (!W.free(k + 1)) return;
            B.route_number.set(W.word(k + 1).substr(0, 6));
            W.use(k + 1);
            return;
        }
        int j = next_taken ? k + 2 : k + 1;
        if (!W.free(j)) return;
        if (begins(W.word(j), "#")) {
            err(24);
            W.use(j);
            ++j;
            if (!W.free(j)) return;
        }
        B.route_number.set(W.word(j).substr(0, 6));
        W.use(j);
        return;
    }
}

}  // namespace qarn
