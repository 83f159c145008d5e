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

// The extra text on its way through the rule, with the record it is tested
// against and the long forms the steps share.
struct ExtraText {
    Engine& e;
    const ParsedAddress& rec;
    Work t;
    const char type_code[2];
    const bool civic_code, station_code, civic;
    Text<35> street_long{" "}, dir_long{" "};
    sv own = " ", other = " ";

    ExtraText(Engine& en, const ParsedAddress& r, sv extra)
        : e(en), rec(r), t(Edit(extra, TIDY)),  // cut to its first 49 characters
          type_code{r.record_type, r.address_type},
          civic_code(code() == "11" || code() == "21"),
          station_code(code() == "32" || code() == "42" || code() == "52"),
          civic(r.address_type == '1') {}

    sv code() const { return sv(type_code, 2); }
};

// Bounded rule: the first extra word (or first street word) is not the
// address's first word, and an address word follows it.
bool bounded(sv extra_sequence) {
    std::size_t b = extra_sequence.find('N');
    if (b == sv::npos) b = extra_sequence.find('?');
    return b != sv::npos && b + 1 >= 2 && extra_sequence.find('Y', b) != sv::npos;
}

// Long forms of the street type and direction, or of the installation type.
void long_forms(ExtraText& x) {
    const ParsedAddress& rec = x.rec;
    if (x.civic) {
        x.street_long = long_form(x.e.tables.VQSTREET, rec.street_type.view());
        x.dir_long = long_form(x.e.tables.VQDIRECT, rec.street_direction.view());
    } else {
        const EditText it = Edit(rec.installation_type.view(), TIDY);
        for (const InstallForm& f : kInstallForms) {
            if (f.whole ? it.view() == f.code : it.view().starts_with(f.code)) {
                x.own = f.own;
                x.other = f.other;
            }
        }
    }
}

// Street words: a word of T that holds one goes, with its blank.
void remove_street_words(ExtraText& x) {
    Work& t = x.t;
    const EditText street = Edit(x.rec.street_name.view(), TIDY);
    each_word(street.view(), [&](sv word) {
        const XlateText w = bare_word(word);
        if (w.empty()) return;  // a dot alone is no word
        const int o = Pos(t.view(), w.view(), 1);
        if (o > 0) cut_word(t, o);
        else if (Pos(w.view(), t.view(), 1) > 0) t = Work(" ");
    });
}

// Municipality words: only a word that occurs in T changes it.
void remove_municipality_words(ExtraText& x) {
    Work& t = x.t;
    const EditText muni = Edit(x.rec.municipality.view(), TRIM);
    each_word(muni.view(), [&](sv word) {
        const XlateText w = bare_word(word);
        if (w.empty()) return;
        const int o = Pos(t.view(), w.view(), 1);
        if (o > 0) cut_word(t, o);
    });
}

// Street and municipality words of a civic address; false when its street name
// and municipality are the parser's own, which leaves T to the whole-text
// comparison alone.
bool street_and_municipality_words(ExtraText& x) {
    const ParsedAddress& rec = x.rec;
    const ParsedAddress& before = x.e.parse.BEFORE;
    const EditText mine = Edit(join({rec.street_name.view(), rec.municipality.view()}), NO_BLANKS);
    const EditText parsed =
        Edit(join({before.street_name.view(), before.municipality.view()}), NO_BLANKS);
    if (mine.view() == parsed.view()) return false;
    remove_street_words(x);
    remove_municipality_words(x);
    return true;
}

// The component of the pass at i.
sv component(const ExtraText& x, int i) {
    const ParsedAddress& rec = x.rec;
    if (x.civic) {
        switch (i) {
        case 0: return rec.street_type.view();
        case 1: return x.street_long.view();
        case 2: return rec.street_direction.view();
        case 3: return x.dir_long.view();
        case 4: return rec.civic_number.view();
        case 5: return rec.suite_number.view();
        default: return rec.suite_designator.view();
        }
    }
    switch (i) {
    case 0: return rec.installation_area.view();
    case 1: return rec.installation_type.view();
    default: return rec.installation_qualifier.view();
    }
}

// Removes component w from T with everything before it; true when T lies
// inside w, which ends the pass with T blank.
bool remove_component(Work& t, sv w) {
    const int wl = static_cast<int>(w.size());
    const int p = Pos(join({t.view(), " "}).view(), join({w, " "}).view(), 1);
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
    } else if (Pos(w, t.view(), 1) > 0) {
        t = Work(" ");
        return true;
    }
    return false;
}

// Component pass: the validated components and their long forms, in order.
void component_pass(ExtraText& x) {
    const int k = x.civic ? 6 : 2;
    for (int i = 0; i <= k; ++i) {
        x.t = Work(Edit(x.t.view(), TRIM_BOTH));
        const EditText w = Edit(component(x, i), TRIM);
        if (w.empty()) continue;
        if (remove_component(x.t, w.view())) break;
    }
}

bool same(const ExtraText& x, sv reference) { return COMPARE(x.t.view(), reference) == 'Y'; }

// T is the street name or a long form of a civic address.
bool civic_text_is_own(const ExtraText& x) {
    const ParsedAddress& rec = x.rec;
    return same(x, rec.street_name.view()) ||
           same(x, join({rec.street_name.view(), " ", x.street_long.view()}).view()) ||
           same(x, x.street_long.view()) || same(x, x.dir_long.view());
}

// The qualifier's tail (its words after the first) at the start of T goes.
void cut_qualifier_tail(ExtraText& x) {
    Work& t = x.t;
    const EditText q = Edit(x.rec.installation_qualifier.view(), TRIM);
    const std::size_t qb = q.view().find(' ');
    if (qb == sv::npos) return;
    const EditText r = Edit(q.view().substr(qb + 1), TRIM);
    const int rl = static_cast<int>(r.size());
    // Whole words only: a tail "PARC" leaves "PARCELLE" alone.
    const Joined tb = join({t.view(), " "});
    const Joined rb = join({r.view(), " "});
    if (tb.view().starts_with(rb.view())) t = Work(seg(t, rl + 1, static_cast<int>(t.size())));
}

// T is a name of the station or its delivery words; may cut the qualifier's tail.
bool station_text_is_own(ExtraText& x) {
    const ParsedAddress& rec = x.rec;
    if (same(x, rec.installation_qualifier.view()) ||
        same(x, x.e.isam.VQPOST3.installation_area.view()) || same(x, x.own) || same(x, x.other) ||
        same(x, join({x.own, " ", rec.installation_qualifier.view()}).view()))
        return true;
    cut_qualifier_tail(x);
    const sv code = x.code();
    if (code == "32") return same(x, "CASE POSTALE");
    if (code == "42")
        return same(x, "SUBURBAN SERVICE") || same(x, "SERVICE SUBURBAIN") ||
               same(x, "RURAL ROUTE") || same(x, "ROUTE RURALE") || same(x, "MOBILE ROUTE") ||
               same(x, "ITINERAIRE MOTORISE");
    return same(x, "GENERAL DELIVERY") || same(x, "POSTE RESTANTE");
}

// Whole-text comparison with the address's own names and words.
void whole_text_comparison(ExtraText& x) {
    if (!nonblank(x.t.view())) return;
    bool dropped = false;
    if (x.civic_code) dropped = civic_text_is_own(x);
    else if (x.station_code) dropped = station_text_is_own(x);
    if (dropped) x.t.clear();
}

}  // namespace

int strip_extra(Engine& e, const ParsedAddress& rec, std::string_view extra, Text<49>& out,
                std::string_view extra_sequence) {
    ExtraText x(e, rec, extra);
    if (bounded(extra_sequence)) {
        x.t = Work(" ");
    } else {
        long_forms(x);
        const bool components = !x.civic || street_and_municipality_words(x);
        if (components) component_pass(x);
        whole_text_comparison(x);
    }
    out = Text<49>(Edit(x.t.view(), TRIM | SQUEEZE));
    return nonblank(out.view()) ? 1 : 0;
}

}  // namespace qarn
