// The extra-text rule: how much of the words no component took is real extra
// information, and how much only repeats the address that was matched.
#include <string_view>

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "qarn/fncomp.h"
#include "qarn/vmbasic.h"
#include "qarn/vqchek.h"

namespace qarn {

namespace {

using sv = std::string_view;
// The rule's text never grows past its first 49 characters.
using Work = Text<49>;
using Joined = Text<160>;

Joined join(std::initializer_list<sv> parts) {
    Joined t;
    for (sv p : parts) t.append(p);
    return t;
}

// T with the 1-based range [first, last] of its characters (clamped).
sv seg(const Work& t, int first, int last) {
    sv s = t.view();
    if (first < 1) first = 1;
    if (last > static_cast<int>(s.size())) last = static_cast<int>(s.size());
    if (first > last) return {};
    return s.substr(first - 1, last - first + 1);
}

// Removes from T the word that holds w at position o (1-based), with its
// following blank; a w that ends a longer word leaves T as it is.
void cut_word(Work& t, int o) {
    const int n = Pos(t.view(), " ", o);
    const int len = static_cast<int>(t.size());
    if (n == 0) {
        t = Work(seg(t, 1, o - 1));
    } else if (o == 1) {
        t = Work(seg(t, n + 1, len));
    } else if (t[o - 2] == ' ') {
        Work r(seg(t, 1, o - 1));
        r.append(seg(t, n + 1, len));
        t = r;
    }
}

// A word of a name as it is looked for in T: dots and blanks removed.
XlateText bare_word(sv word) { return xlate(word, ". \t"); }

// Calls f for each word of s split at single blanks.
template <class F>
void each_word(sv s, F f) {
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t b = s.find(' ', start);
        if (b == sv::npos) b = s.size();
        f(s.substr(start, b - start));
        start = b + 1;
    }
}

// Long forms of a station's installation type, in both languages.
struct InstallForm {
    sv code;
    bool whole;
    sv own;
    sv other;
};
constexpr InstallForm kInstallForms[] = {
    {"RPO", false, "RURAL POST OFFICE", "COMPTOIR POSTAL"},
    {"STN", false, "STATION", "SUCCURSALE"},
    {"LCD", false, "LETTER CARRIER DEPOT", "POSTE DE FACTEURS"},
    {"CMC", false, "COMMUNITY MAIL CENTRE", "CENTRE POSTALE COMMUNITAIRE"},
    {"CDO", false, "COMMERCIAL DEALERSHIP OUTLET", "CONCESSION COMMERCIALE"},
    {"CSP", false, "COMPTOIR POSTAL", "POSTAL OUTLET"},
    {"SUCC", false, "SUCCURSALE", "STATION"},
    {"PDF", false, "POSTE DE FACTEURS", "LETTER CARRIER DEPOT"},
    {"CPC", false, "CENTRE POSTAL COMMUNITAIRE", "COMMUNITY MAIL CENTRE"},
    {"CC", true, "CONCESSION COMMERCIALE", "COMMERCIAL DEALERSHIP OUTLET"},
};

// The entry text (capitals, blank-free) of the first row whose abbreviation
// equals abbr compared the same way; " " when none does.
template <int N>
Text<35> long_form(const RefTable<N>& t, sv abbr) {
    const EditText a = Edit(abbr, UPPER | NO_BLANKS);
    for (int i = 0; i < t.count && i < t.rows; ++i)
        if (Edit(t.field_a[i].view(), UPPER | NO_BLANKS) == a.view())
            return Text<35>(Edit(t.text[i].view(), UPPER | NO_BLANKS));
    return Text<35>(" ");
}

bool nonblank(sv s) { return !blanks::blank_free_empty(s); }

}  // namespace

int strip_extra(Engine& e, const ParsedAddress& rec, std::string_view extra, Text<49>& out,
                std::string_view extra_sequence) {
    const ParsedAddress& before = e.parse.BEFORE;
    Work t(Edit(extra, TIDY));  // cut to its first 49 characters

    const char type_code[2] = {rec.record_type, rec.address_type};
    const sv code(type_code, 2);
    const bool civic_code = code == "11" || code == "21";
    const bool station_code = code == "32" || code == "42" || code == "52";
    const bool civic = rec.address_type == '1';

    // Bounded rule: the first extra word (or first street word) is not the
    // address's first word, and an address word follows it.
    std::size_t b = extra_sequence.find('N');
    if (b == sv::npos) b = extra_sequence.find('?');
    bool bounded = b != sv::npos && b + 1 >= 2 && extra_sequence.find('Y', b) != sv::npos;

    if (bounded) {
        t = Work(" ");
    } else {
        Text<35> street_long(" "), dir_long(" ");
        sv own = " ", other = " ";
        if (civic) {
            street_long = long_form(e.tables.VQSTREET, rec.street_type.view());
            dir_long = long_form(e.tables.VQDIRECT, rec.street_direction.view());
        } else {
            const EditText it = Edit(rec.installation_type.view(), TIDY);
            for (const InstallForm& f : kInstallForms) {
                if (f.whole ? it.view() == f.code : it.view().starts_with(f.code)) {
                    own = f.own;
                    other = f.other;
                }
            }
        }

        bool components = true;
        if (civic) {
            const EditText mine =
                Edit(join({rec.street_name.view(), rec.municipality.view()}), NO_BLANKS);
            const EditText parsed =
                Edit(join({before.street_name.view(), before.municipality.view()}), NO_BLANKS);
            if (mine.view() == parsed.view()) {
                components = false;
            } else {
                // Street words: a word of T that holds one goes, with its blank.
                const EditText street = Edit(rec.street_name.view(), TIDY);
                each_word(street.view(), [&](sv word) {
                    const XlateText w = bare_word(word);
                    if (w.empty()) return;  // a dot alone is no word
                    const int o = Pos(t.view(), w.view(), 1);
                    if (o > 0) cut_word(t, o);
                    else if (Pos(w.view(), t.view(), 1) > 0) t = Work(" ");
                });
                const EditText muni = Edit(rec.municipality.view(), TRIM);
                each_word(muni.view(), [&](sv word) {
                    const XlateText w = bare_word(word);
                    if (w.empty()) return;
                    const int o = Pos(t.view(), w.view(), 1);
                    if (o > 0) cut_word(t, o);
                });
            }
        }

        if (components) {
            const int k = civic ? 6 : 2;
            for (int i = 0; i <= k; ++i) {
                t = Work(Edit(t.view(), TRIM_BOTH));
                sv field;
                if (civic) {
                    switch (i) {
                    case 0: field = rec.street_type.view(); break;
                    case 1: field = street_long.view(); break;
                    case 2: field = rec.street_direction.view(); break;
                    case 3: field = dir_long.view(); break;
                    case 4: field = rec.civic_number.view(); break;
                    case 5: field = rec.suite_number.view(); break;
                    default: field = rec.suite_designator.view(); break;
                    }
                } else {
                    switch (i) {
                    case 0: field = rec.installation_area.view(); break;
                    case 1: field = rec.installation_type.view(); break;
                    default: field = rec.installation_qualifier.view(); break;
                    }
                }
                const EditText w = Edit(field, TRIM);
                if (w.empty()) continue;
                const int wl = static_cast<int>(w.size());
                const int p = Pos(join({t.view(), " "}).view(), join({w.view(), " "}).view(), 1);
                const int len = static_cast<int>(t.size());
                if (p == 1) {
                    t = Work(seg(t, wl + 1, len));
                } else if (p > 1) {
                    if (t[p - 2] == ' ') {
                        int end = Pos(t.view(), " ", p);
                        if (end == 0) end = len;
                        if (wl > end - p) end = p + wl - 1;
                        t = Work(seg(t, end + 1, len));
                    }
                } else if (Pos(w.view(), t.view(), 1) > 0) {
                    t = Work(" ");
                    break;
                }
            }
        }

        // Whole-text comparison with the address's own names and words.
        if (nonblank(t.view())) {
            auto same = [&](sv reference) { return COMPARE(t.view(), reference) == 'Y'; };
            bool dropped = false;
            if (civic_code) {
                dropped = same(rec.street_name.view()) ||
                          same(join({rec.street_name.view(), " ", street_long.view()}).view()) ||
                          same(street_long.view()) || same(dir_long.view());
            } else if (station_code) {
                dropped = same(rec.installation_qualifier.view()) ||
                          same(e.isam.VQPOST3.installation_area.view()) || same(own) ||
                          same(other) ||
                          same(join({own, " ", rec.installation_qualifier.view()}).view());
                if (!dropped) {
                    const EditText q = Edit(rec.installation_qualifier.view(), TRIM);
                    const std::size_t qb = q.view().find(' ');
                    if (qb != sv::npos) {
                        const EditText r = Edit(q.view().substr(qb + 1), TRIM);
                        const int rl = static_cast<int>(r.size());
                        // Whole words only: a tail "PARC" leaves "PARCELLE" alone.
                        const Joined tb = join({t.view(), " "});
                        const Joined rb = join({r.view(), " "});
                        if (tb.view().starts_with(rb.view()))
                            t = Work(seg(t, rl + 1, static_cast<int>(t.size())));
                    }
                    if (code == "32") {
                        dropped = same("CASE POSTALE");
                    } else if (code == "42") {
                        dropped = same("SUBURBAN SERVICE") || same("SERVICE SUBURBAIN") ||
                                  same("RURAL ROUTE") || same("ROUTE RURALE") ||
                                  same("MOBILE ROUTE") || same("ITINERAIRE MOTORISE");
                    } else {
                        dropped = same("GENERAL DELIVERY") || same("POSTE RESTANTE");
                    }
                }
            }
            if (dropped) t.clear();
        }
    }

    out = Text<49>(Edit(t.view(), TRIM | SQUEEZE));
    return nonblank(out.view()) ? 1 : 0;
}

}  // namespace qarn
