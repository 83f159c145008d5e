// Province settlement.
#include "qarn/can_prov.h"

#include <string_view>

#include "qarn/blanks.h"
#include "qarn/engine.h"
#include "qarn/uniq_err.h"
#include "qarn/vmbasic.h"

namespace qarn {

namespace {

using sv = std::string_view;

// Longest key built here: type pair, province, a 30-character name and a
// street or installation text; index 0 reads no more than 89 characters.
using Key = Text<89>;

// The walk order of the provinces when the municipality decides.
constexpr sv kWalk[] = {"NL", "NS", "PE", "NB", "QC", "ON", "MB",
                        "SK", "AB", "BC", "NT", "YT", "NU"};

// Codes of the K1A area whose addressees are in Quebec.
constexpr sv kK1AQuebec[] = {"K1A0C9", "K1A0G3", "K1A0G4", "K1A0H3", "K1A0H4", "K1A0J2",
                             "K1A0J9", "K1A0M3", "K1A0N2", "K1A0N9", "K1A0S5", "K1A1C9",
                             "K1A1G6", "K1A1K8", "K1A1L2", "K1A1L4"};

using blanks::blank_free_empty;
using blanks::is_blank;
using blanks::rtrim;

// The text without vowels, blanks and periods.
Text<35> skeleton(sv s) { return Text<35>(rtrim(xlate(s, "AEIOU .aeiou"))); }

// The province code of a table row: the first two characters of field_a.
sv row_code(const Field<6>& a) { return a.view().substr(0, 2); }

// Record type, address type, a province and a name, each at its field width.
Key base_key(const ParsedAddress& b, sv prov, sv name) {
    char p[3];
    char n[31];
    LSet(p, prov, 2);
    LSet(n, name, 30);
    Key k;
    k.push_back(b.record_type);
    k.push_back(b.address_type);
    k.append(sv(p, 2));
    k.append(sv(n, 30));
    return k;
}

bool found(Engine& e, const Key& k, int keyno) {
    return IGET(e, k, 0, KIND_POSTAL, keyno, -1, static_cast<std::int16_t>(keyno)) >= 0;
}

// The municipality of BEFORE exists in prov: first as a major community
// (index 0), else as a municipality (index 2).
bool municipality_in(Engine& e, sv prov) {
    const ParsedAddress& b = e.parse.BEFORE;
    Key k = base_key(b, prov, rtrim(b.municipality.view()));
    return found(e, k, 0) || found(e, k, 2);
}

// One province of the walk: the name with the address's street (or its
// installation area) as a major community, else as a municipality whose
// record's major community has that street.
bool walk_hit(Engine& e, sv prov, sv name) {
    const ParsedAddress& b = e.parse.BEFORE;
    const sv street = rtrim(b.street_name.view());
    Key k = base_key(b, prov, name);
    Key first = k;
    if (b.address_type == '2') {
        sv area = rtrim(b.installation_area.view());
        first.append(blank_free_empty(area) ? rtrim(b.municipality.view()) : area);
    } else if (!blank_free_empty(street)) {
        first.append(street);
    }
    if (found(e, first, 0)) return true;
    if (!found(e, k, 2)) return false;
    Key major = base_key(b, prov, e.isam.VQPOST0.major_community.view());
    if (b.record_type != '2' && !blank_free_empty(street)) major.append(street);
    return found(e, major, 0);
}

// Removes the first occurrence of word, pads with as many blanks at the end
// and keeps the first 25 characters.
void drop_word(Text<25>& t, sv word) {
    sv s = t.view();
    std::size_t p = s.find(word);
    if (p == sv::npos) return;
    Text<25> r(s.substr(0, p));
    r.append(s.substr(p + word.size()));
    for (std::size_t i = 0; i < word.size(); ++i) r.push_back(' ');
    t = r;
}

// Settles the province by the municipality: which of the provinces has it.
int walk(Engine& e, bool input_empty, char& result_state) {
    ProvinceState& P = e.prov;
    ParsedAddress& B = e.parse.BEFORE;
    const Field<2> saved = P.code_province;
    const bool no_code = rtrim(B.postal_code.view()).empty();

    // The major community of the postal code's first record names the area
    // for a second pass.
    Field<30> area;
    bool have_area = false;
    if (!no_code && IGET(e, rtrim(B.postal_code.view()), 0, KIND_POSTAL, 1, -1, 1) >= 0) {
        area.set(e.isam.VQPOST0.major_community.view());
        have_area = true;
        char f = e.isam.VQPOST0.lvr_flag;
        if (f >= 'B' && f <= 'F') P.LVRVALID.set("Y");
    }

    Field<30> name;
    name.set(rtrim(B.municipality.view()));
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            if (!have_area) break;
            name = area;
        }
        int hits = 0;
        sv hit;
        for (sv prov : kWalk) {
            P.code_province.set(prov);
            if (!walk_hit(e, prov, rtrim(name.view()))) continue;
            if (++hits == 1) {
                hit = prov;
                continue;
            }
            // Two provinces know the municipality: only a large-volume
            // receiver's postal code can tell which one is meant.
            if (P.LVRVALID.view() == "Y") {
                result_state = 'V';
                return 0;
            }
            Unique_err(e, input_empty ? PROVINCE_ADDED : PROVINCE);
            result_state = 'N';
            Unique_err(e, no_code ? POSTAL_CODE_ADDED : POSTAL_CODE);
            P.province_found = 1;
            return 1;
        }
        if (hits == 1) {
            // The one province that has it is the stated one: nothing changes.
            sv stated = rtrim(B.province_code.view());
            if (!stated.empty() && stated == hit) {
                P.code_province = saved;
                return 0;
            }
            Unique_err(e, input_empty ? PROVINCE_ADDED : PROVINCE);
            B.province_code.set(hit);
            P.code_province.set(hit);
            P.province_found = 1;
            return 0;
        }
    }

    if (P.postal_code_ok == 0 && P.province_found == 0) {
        if (input_empty && no_code) {
            result_state = 'N';
            Unique_err(e, NO_MATCH);
        } else {
            result_state = 'F';
            Unique_err(e, NOT_PROCESSABLE);
        }
    } else {
        Unique_err(e, input_empty ? PROVINCE_ADDED : PROVINCE);
        Unique_err(e, no_code ? POSTAL_CODE_ADDED : POSTAL_CODE);
        B.province_code.set(" ");
        B.postal_code.set(" ");
        result_state = 'N';
    }
    P.code_province = saved;
    return 1;
}

}  // namespace

void Can_prov(Engine& e) {
    ProvinceState& P = e.prov;
    Field<6>& pc = e.parse.BEFORE.postal_code;
    const sv code = pc.view();
    sv prov;
    switch (code.empty() ? '\0' : code[0]) {
        case 'A': prov = "NL"; break;
        case 'B': prov = "NS"; break;
        case 'C': prov = "PE"; break;
        case 'E': prov = "NB"; break;
        case 'G': case 'H': case 'J': prov = "QC"; break;
        case 'K': case 'L': case 'M': case 'N': case 'P':
            prov = "ON";
            for (sv q : kK1AQuebec)
                if (code == q) prov = "QC";
            break;
        case 'R': prov = "MB"; break;
        case 'S': prov = "SK"; break;
        case 'T': prov = "AB"; break;
        case 'V': prov = "BC"; break;
        case 'X':
            prov = code.starts_with("X0A") || code.starts_with("X0B") || code.starts_with("X0C")
                       ? "NU" : "NT";
            break;
        case 'Y': prov = "YT"; break;
        default:
            P.postal_code_ok = 0;
            P.code_province.set("  ");
            pc.set(" ");
            Unique_err(e, POSTAL_CODE);
            return;
    }
    P.code_province.set(prov);
}

void Chek_prov(Engine& e, std::string_view province) {
    Text<25> t;
    for (char c : province)
        if (c != '.') t.push_back(c);
    drop_word(t, "PROVINCE");
    drop_word(t, " OF ");
    e.prov.province_text.set(t);
}

int Can_prov2(Engine& e, std::string_view province, char& result_state) {
    ProvinceState& P = e.prov;
    ParsedAddress& B = e.parse.BEFORE;
    const auto& T = e.tables.VQPROVINCE;
    const int rows = T.count < 0 ? 0 : T.count < T.rows ? T.count : T.rows;
    const bool input_empty = blank_free_empty(province);

    // A skeleton match restarts once; the restart finds the code in the table.
    for (int round = 0;; ++round) {
        // 1. The province text as a name or a code of the table.
        P.province_found = 0;
        const sv text = rtrim(P.province_text.view());
        if (!text.empty()) {
            // A row whose first byte differs from the text's is neither
            // measured nor trimmed.
            for (int i = 0; i < rows; ++i) {
                if (T.text[i].b[0] != text[0] && T.field_a[i].b[0] != text[0]) continue;
                if (text == rtrim(T.text[i].view())) {
                    B.province_code.set(row_code(T.field_a[i]));
                    Unique_err(e, WORD_ABBREVIATED);
                    P.province_found = 1;
                    break;
                }
                if (text == rtrim(row_code(T.field_a[i]))) {
                    B.province_code.set(text);
                    P.province_found = 1;
                    break;
                }
            }
        }

        // 2. A period glued to the next word of the municipality (ST.JEAN).
        sv muni = rtrim(B.municipality.view());
        std::size_t dot = muni.find('.');
        if (dot != sv::npos && muni.find(' ', dot + 1) == sv::npos) {
            Text<30> m(muni.substr(0, dot + 1));
            m.push_back(' ');
            m.append(muni.substr(dot + 1));
            B.municipality.set(m);
            Unique_err(e, MUNICIPALITY);
            muni = rtrim(B.municipality.view());
        }

        const bool no_code = rtrim(B.postal_code.view()).empty();

        // 3. Nothing but the municipality to go by.
        if (text.empty() && no_code) {
            Unique_err(e, POSTAL_CODE_ADDED);
            if (input_empty) Unique_err(e, PROVINCE_ADDED);
            return walk(e, input_empty, result_state);
        }

        if (P.postal_code_ok == 0) {
            // 4. No usable postal code.
            if (P.province_found) {
                if (no_code) {
                    if (muni.empty()) {
                        Unique_err(e, MUNICIPALITY_ADDED);
                        result_state = 'N';
                        return 1;
                    }
                    return 0;
                }
                Unique_err(e, POSTAL_CODE);
                B.postal_code.set("");
                return 0;
            }
        } else if (P.province_found) {
            // 5. Province and postal code both known.
            const sv stated = rtrim(B.province_code.view());
            const sv coded = rtrim(P.code_province.view());
            if (stated == coded || (coded == "QC" && stated == "PQ")) return 0;
            if (muni.empty()) {
                Unique_err(e, MUNICIPALITY_ADDED);
                Unique_err(e, input_empty ? PROVINCE_ADDED : PROVINCE);
                B.province_code = P.code_province;
                result_state = 'N';
                return 1;
            }
            const bool by_text = municipality_in(e, B.province_code.view());
            const bool by_code = municipality_in(e, P.code_province.view());
            if (by_code && !by_text) {
                B.province_code = P.code_province;
                Unique_err(e, PROVINCE);
                return 0;
            }
            if (by_text && !by_code) {
                Unique_err(e, POSTAL_CODE);
                return 0;
            }
            return walk(e, input_empty, result_state);
        }

        // 6. Province not found: an approximate match by skeleton.
        const Text<35> sk = skeleton(text);
        bool restart = false;
        if (round == 0 && sk.size() >= 2) {
            for (int i = 0; i < rows; ++i) {
                if (!skeleton(rtrim(T.text[i].view())).view().starts_with(sk.view())) continue;
                const sv code = row_code(T.field_a[i]);
                B.province_code.set(code);
                P.province_found = 1;
                Unique_err(e, PROVINCE);
                Unique_err(e, APPROXIMATE);
                P.province_text.set(code);
                restart = true;
                break;
            }
        }
        if (restart) continue;
        if (P.postal_code_ok == 0) return 1;
        B.province_code = P.code_province;
        Unique_err(e, input_empty ? PROVINCE_ADDED : PROVINCE);
        return 0;
    }
}

}  // namespace qarn
