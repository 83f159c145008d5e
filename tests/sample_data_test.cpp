// The bundled sample postal database (data/postal/): record lengths, table
// capacities and the row orders the parser and checker rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "parse_fixture.h"
#include "qarn/vqinit.h"
#include "sample_library.h"

namespace {

const std::string kDir = std::string(RUVO_SOURCE_DIR) + "/data/postal/";

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.good()) << path;
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Lines of a flat file as the builder reads them: LF-terminated, a CR before
// the LF dropped, a missing final newline accepted.
std::vector<std::string> lines_of(const std::string& path) {
    std::string text = slurp(path);
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        pos = nl + 1;
    }
    return out;
}

std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct DataFile {
    std::string name, source;
    size_t length;
};

std::vector<DataFile> data_files() {
    std::vector<DataFile> out;
    std::istringstream in(slurp(kDir + "mail.p"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string kw;
        if (!(w >> kw) || kw != "file") continue;
        DataFile f;
        w >> f.name >> f.length >> f.source;
        out.push_back(f);
    }
    return out;
}

struct Row {
    std::string line;
    std::string text() const { return line.substr(6, 35); }
    std::string name() const { return trim(upper(text())); }
    char code() const { return line[41]; }
    std::string field_a() const { return trim(line.substr(42, 6)); }
    std::string field_b() const { return trim(line.substr(48, 6)); }
    // The text as the loader takes it: DIRECT bytes 9-28, STREET bytes 6-25.
    std::string entry(const std::string& table) const {
        if (table == "DIRECT") return trim(line.substr(9, 20));
        if (table == "STREET") return trim(line.substr(6, 20));
        return name();
    }
};

std::map<std::string, std::vector<Row>> tables() {
    std::map<std::string, std::vector<Row>> out;
    for (const auto& l : lines_of(kDir + "vqtabl.seq")) out[trim(l.substr(0, 6))].push_back({l});
    return out;
}

TEST(SampleData, EveryLineHasItsRecordLength) {
    auto files = data_files();
    ASSERT_EQ(files.size(), 5u);
    for (const auto& f : files) {
        auto lines = lines_of(kDir + f.source);
        EXPECT_FALSE(lines.empty()) << f.source;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), f.length) << f.source << " line " << i + 1;
    }
}

TEST(SampleData, TablesStayWithinCapacity) {
    auto t = tables();
    const std::map<std::string, size_t> cap = {{"MODE", 211}, {"DIRECT", 31}, {"INSTAL", 31},
                                               {"PROV", 41},  {"STREET", 226}, {"SUITE", 13}};
    for (const auto& [name, n] : cap) {
        EXPECT_GT(t[name].size(), 0u) << name;
        EXPECT_LE(t[name].size(), n) << name;
    }
    // The delivery-mode words are searched in rows 0-25, the suite words in 0-8.
    EXPECT_LE(t["MODE"].size(), 26u);
    EXPECT_GE(t["SUITE"].size(), 9u);
    for (const auto& [name, rows] : t)
        EXPECT_TRUE(cap.count(name) || name == "ERRMSG") << "unknown table " << name;
}

TEST(SampleData, StreetRowsAreNumberedWithoutGaps) {
    auto rows = tables()["STREET"];
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].line.substr(26, 3), std::string(3 - std::to_string(i).size(), '0') + std::to_string(i))
            << rows[i].line;
        EXPECT_EQ(rows[i].line.substr(6, 20).size(), 20u);
    }
}

TEST(SampleData, InstallationRowsAscendByEntryText) {
    auto rows = tables()["INSTAL"];
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(upper(rows[i - 1].text()), upper(rows[i].text())) << "row " << i;
    // Rows 14, 16, 19 and 20 are the variant spellings (errors 42 and 81).
    ASSERT_GE(rows.size(), 21u);
    for (size_t i : {14u, 16u, 19u, 20u}) EXPECT_NE(rows[i].name(), rows[i].field_a()) << rows[i].line;
}

TEST(SampleData, EveryRaisedErrorHasItsMessage) {
    const int raised[] = {1,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 22, 24, 25,
                          26, 27, 28, 30, 31, 32, 33, 36, 37, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                          49, 50, 51, 70, 72, 73, 80, 81, 82, 83, 84, 86, 89, 90, 92, 93, 99};
    std::map<long, std::string> msg;
    const auto rows = tables()["ERRMSG"];
    for (const auto& r : rows) {
        long n = std::stol(r.line.substr(42, 6));
        EXPECT_TRUE(n > 0 && n < 100) << r.line;
        EXPECT_FALSE(msg.count(n)) << "two rows for " << n;
        msg[n] = r.line.substr(6, 30);
    }
    for (int n : raised) {
        ASSERT_TRUE(msg.count(n)) << "no ERRMSG row for " << n;
        char head[8];
        std::snprintf(head, sizeof head, "%03d ", n);
        EXPECT_EQ(msg[n].substr(0, 4), head);
        EXPECT_GT(trim(msg[n]).size(), 4u);
    }
    // The same number ends corrected and not-valid results alike: no text
    // may claim that something was changed or filled in.
    for (const auto& [n, text] : msg)
        for (const char* word : {"CORRECTED", "ADDED", "CHANGED", "REMOVED", "ABBREVIATED",
                                 "REPLACED", "FROM "})
            EXPECT_EQ(text.find(word), std::string::npos) << text;
    // A message slot shows 30 characters: the whole text sits in bytes 6-35,
    // and only the catalogue's numbers have a row (94 is never raised).
    for (const auto& r : rows) EXPECT_EQ(r.line.substr(48, 30), std::string(30, ' ')) << r.line;
    EXPECT_EQ(msg.size(), std::size(raised));
}

// A row's name that begins a later row's name hides the later one: the
// lowest row whose name begins the word wins.
void expect_no_hiding_prefix(const std::vector<Row>& rows, size_t limit,
                             const std::vector<std::string>& allowed) {
    for (size_t i = 0; i < std::min(limit, rows.size()); ++i)
        for (size_t j = i + 1; j < std::min(limit, rows.size()); ++j) {
            const std::string a = rows[i].name(), b = rows[j].name();
            if (b.compare(0, a.size(), a) == 0 &&
                std::find(allowed.begin(), allowed.end(), a + ">" + b) == allowed.end())
                ADD_FAILURE() << a << " (row " << i << ") hides " << b << " (row " << j << ")";
        }
}

TEST(SampleData, DeliveryModeRowsKeepTheirOrder) {
    auto rows = tables()["MODE"];
    expect_no_hiding_prefix(rows, 26, {});
    std::vector<std::string> names;
    for (const auto& r : rows) {
        EXPECT_FALSE(r.name().empty());
        names.push_back(r.name());
    }
    // After ROUTE and RURALE the service row is the next row: both are RR.
    auto route = std::find(names.begin(), names.end(), "ROUTE") - names.begin();
    ASSERT_LT(route + 2, static_cast<long>(rows.size()));
    EXPECT_EQ(names[route + 1], "RURALE");
    EXPECT_EQ(names[route + 2], "RURAL");
    for (long i = route; i <= route + 2; ++i) EXPECT_EQ(rows[i].field_a(), "RR");
}

TEST(SampleData, SuiteRowsKeepTheirOrder) {
    auto rows = tables()["SUITE"];
    expect_no_hiding_prefix(rows, 9, {"UNIT>UNITE"});
    EXPECT_EQ(rows[0].name(), "#");
    // Written "Unit", so a lone unit number without a civic number becomes
    // the civic number in the civic branch's fix-up.
    auto unit = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.name() == "UNIT"; });
    ASSERT_NE(unit, rows.end());
    ASSERT_LT(unit - rows.begin(), 8);
    EXPECT_EQ((unit + 1)->name(), "UNITE");
    EXPECT_EQ(unit->field_a(), "Unit");
}

// The checker and the language switch translate through field_b: the row of
// an abbreviation's other-language form must lead back to it, and the first
// and the last row of an abbreviation must agree.
TEST(SampleData, OtherLanguageFormsPairUp) {
    auto t = tables();
    for (const char* name : {"STREET", "DIRECT", "INSTAL"}) {
        std::map<std::string, std::set<std::string>> back;
        for (const auto& r : t[name]) back[r.field_a()].insert(r.field_b());
        for (const auto& [a, bs] : back) {
            EXPECT_EQ(bs.size(), 1u) << name << " " << a << " has several field_b";
            const std::string b = *bs.begin();
            ASSERT_TRUE(back.count(b)) << name << " " << a << " -> " << b << " has no row";
            EXPECT_EQ(*back[b].begin(), a) << name << " " << a << " -> " << b;
        }
    }
}

TEST(SampleData, ProvinceRowsCoverEveryCode) {
    std::map<std::string, std::string> code_of;
    const auto rows = tables()["PROV"];
    for (const auto& r : rows) code_of[r.name()] = r.line.substr(42, 2);
    for (const char* c : {"NL", "NS", "PE", "NB", "QC", "ON", "MB", "SK", "AB", "BC", "NT", "YT", "NU"}) {
        bool found = false;
        for (const auto& [text, code] : code_of) found = found || code == c;
        EXPECT_TRUE(found) << c;
    }
    // P.Q. (periods dropped) becomes QC at once: a row giving the code PQ
    // would put PQ in the search keys, which no record carries.
    EXPECT_EQ(code_of["PQ"], "QC");
    for (const auto& [text, code] : code_of) EXPECT_NE(code, "PQ") << text;
}

TEST(SampleData, NorthAndSouthWordsComeFirst) {
    auto rows = tables()["DIRECT"];
    for (size_t i = 0; i < rows.size(); ++i) {
        // DIRECT texts sit in bytes 9-28.
        EXPECT_EQ(rows[i].line.substr(6, 3), "   ");
        const std::string a = rows[i].field_a();
        // Rows 0-19 hold the written-out words; the north and south words
        // among them must lie in rows 0-14 to start a two-word direction.
        if ((a == "N" || a == "S") && i <= 19) {
            EXPECT_LE(i, 14u) << rows[i].line;
        }
    }
}

// Every table is searched for every address word, so a street type that were
// also a direction, suite or installation word would be taken by that step.
TEST(SampleData, StreetTypesAreNoOtherWord) {
    auto t = tables();
    std::map<std::string, std::string> other;
    for (const char* name : {"DIRECT", "SUITE", "INSTAL"})
        for (const auto& r : t[name]) {
            const std::string text = std::string(name) == "DIRECT" ? trim(r.line.substr(9, 20)) : r.name();
            other[text] = name;
            other[r.field_a()] = name;
        }
    for (const auto& r : t["STREET"]) {
        const std::string text = trim(r.line.substr(6, 20));
        EXPECT_FALSE(other.count(text)) << text << " is also in " << other[text];
        EXPECT_FALSE(other.count(r.field_a())) << r.field_a() << " is also in " << other[r.field_a()];
    }
}

bool letter_ok(char c) { return c >= 'A' && c <= 'Z' && std::string("DFIOQU").find(c) == std::string::npos; }

TEST(SampleData, PostalCodesFollowTheFormatRules) {
    const std::map<char, std::string> prov = {{'A', "NL"}, {'B', "NS"}, {'C', "PE"}, {'E', "NB"}, {'G', "QC"},
                                              {'H', "QC"}, {'J', "QC"}, {'K', "ON"}, {'L', "ON"}, {'M', "ON"},
                                              {'N', "ON"}, {'P', "ON"}, {'R', "MB"}, {'S', "SK"}, {'T', "AB"},
                                              {'V', "BC"}, {'X', "NT"}, {'Y', "YT"}};
    for (const auto& r : lines_of(kDir + "postal.dat")) {
        const std::string pc = r.substr(145, 6);
        for (int i : {0, 2, 4}) EXPECT_TRUE(letter_ok(pc[i])) << pc;
        for (int i : {1, 3, 5}) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(pc[i]))) << pc;
        ASSERT_TRUE(prov.count(pc[0])) << pc;
        const bool nunavut = pc.compare(0, 3, "X0A") == 0 || pc.compare(0, 3, "X0B") == 0 || pc.compare(0, 3, "X0C") == 0;
        EXPECT_EQ(r.substr(2, 2), nunavut ? std::string("NU") : prov.at(pc[0])) << pc;
        EXPECT_NE(std::string("12345").find(r[0]), std::string::npos) << r;
        EXPECT_EQ(r[1], r[0] <= '2' ? '1' : '2') << r;
    }
}

TEST(SampleData, RecordFlagsFitTheirRecordTypes) {
    std::set<std::string> accents;
    for (const auto& a : lines_of(kDir + "accent.dat")) accents.insert(trim(a.substr(0, 60)));
    for (const auto& r : lines_of(kDir + "postal.dat")) {
        const char type = r[0], lvr = r[157];
        // Civic flags on civic and route-served records, station flags on
        // station records, general delivery on general delivery.
        const std::string allowed = type <= '2' ? " NABCX" : type == '5' ? " NF" : " NDE";
        EXPECT_NE(allowed.find(lvr), std::string::npos) << r;
        for (int i : {158, 159}) EXPECT_NE(std::string(" YN").find(r[i]), std::string::npos) << r;
        // Rural routes live at rural postal codes.
        if (type == '4' && r.substr(84, 2) == "RR") {
            EXPECT_EQ(r[146], '0') << r;
        }
        // An accent flag needs the accent record it announces.
        const int at = type == '1' ? 86 : type == '2' ? 85 : 90;
        EXPECT_NE(std::string(" YN").find(r[at]), std::string::npos) << r;
        if (r[at] == 'Y') {
            const std::string name = trim(r.substr(type <= '2' ? 34 : 69, type <= '2' ? 30 : 15));
            EXPECT_TRUE(accents.count(name)) << name;
        }
        const char m = r[156];
        ASSERT_NE(std::string(" AMB").find(m), std::string::npos) << r;
        const std::string major = trim(r.substr(4, 30)), muni = trim(r.substr(115, 30));
        EXPECT_EQ(m == 'A' || m == 'B', accents.count(major) == 1) << r;
        if (muni != major) {
            EXPECT_EQ(m == 'M' || m == 'B', accents.count(muni) == 1) << r;
        }
    }
}

TEST(SampleData, AccentRecordsUseTheAccentKeys) {
    const std::string keys = "$=<%*>!@?;#+\xa2";
    for (const auto& r : lines_of(kDir + "accent.dat")) {
        const std::string plain = r.substr(0, 60), accented = r.substr(60, 60);
        bool keyed = false;
        for (size_t i = 0; i < 60; ++i) {
            EXPECT_EQ(keys.find(plain[i]), std::string::npos) << plain;
            if (plain[i] != accented[i]) {
                EXPECT_NE(keys.find(accented[i]), std::string::npos) << accented;
                keyed = true;
            }
        }
        EXPECT_TRUE(keyed) << plain;
    }
}

// The sample tables as the engine loads them from the built store: the same
// rows in file order, and the parser rules that read rows by position work.
class SampleTables : public parse_test::ParserTest {
protected:
    void SetUp() override {
        const std::filesystem::path dir = sample_library::sample_dir();
        ASSERT_TRUE(std::filesystem::exists(dir / "mail.p")) << dir;
        ParserTest::SetUp();
        qarn::VQENV(*e, 0, dir.string() + "/");
        qarn::StartMessage msg = {};
        ASSERT_EQ(qarn::VQINIT(*e, msg, 0), 1) << msg.view();
    }
    void TearDown() override { qarn::VQCLEAN(*e); }

    template <int N>
    void expect_rows(const qarn::RefTable<N>& t, const std::string& name) {
        const auto rows = tables()[name];
        ASSERT_EQ(t.count, static_cast<int>(rows.size())) << name;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(trim(std::string(t.text[i].view())), rows[i].entry(name)) << name << " row " << i;
            EXPECT_EQ(t.code[i], rows[i].code()) << name << " row " << i;
            EXPECT_EQ(trim(std::string(t.field_a[i].view())), rows[i].field_a()) << name << " row " << i;
        }
    }
    void parse(std::string_view text, std::string_view province) {
        blank_before();
        e->err.count = 0;
        e->err.PARAM_ERR[0] = 0;
        ParserTest::parse(text, province);
    }
};

std::string field(std::string_view v) { return trim(std::string(v)); }

TEST_F(SampleTables, LoadInFileOrder) {
    const auto& T = e->tables;
    expect_rows(T.VQDELIVERY, "MODE");
    expect_rows(T.VQDIRECT, "DIRECT");
    expect_rows(T.VQINSTALL, "INSTAL");
    expect_rows(T.VQPROVINCE, "PROV");
    expect_rows(T.VQSTREET, "STREET");
    expect_rows(T.VQSUITE, "SUITE");
    const auto messages = tables()["ERRMSG"];
    for (const auto& r : messages) {
        const long n = std::stol(r.line.substr(42, 6));
        EXPECT_EQ(field(T.PARAM_MSG[n].view()), trim(r.line.substr(6, 30)));
    }
}

TEST_F(SampleTables, ParserRulesThatReadRowsWork) {
    struct Case {
        const char* text;
        const char* province;
        const char* civic;
        const char* suite;
        const char* designator;
        const char* name;
        const char* type;
        const char* dir;
        const char* box;     // box_type and box_number, or general_delivery
        const char* inst;    // installation_type and qualifier
        const char* route;   // service_type and route_number
        std::vector<int> errors;
    };
    const Case cases[] = {
        // The designator written "Unit": a lone unit number is the civic number.
        {"UNIT 5 MAIN ST", "ON", "5", "", "", "MAIN", "ST", "", "", "", "", {}},
        {"100 MAIN ST UNIT 5", "ON", "100", "5", "Unit", "MAIN", "ST", "", "", "", "", {}},
        // UNITE is found through UNIT and takes the row after it.
        {"100 RUE MAIN UNITE 5", "QC", "100", "5", "UNITE", "MAIN", "RUE", "", "", "", "", {}},
        // Row 0 is "#": error 16, standardised as APT.
        {"100 MAIN ST # 5", "ON", "100", "5", "APT", "MAIN", "ST", "", "", "", "", {16}},
        // The service row after ROUTE and after RURALE is RR; SS for both SS forms.
        {"RURAL ROUTE 5", "ON", "", "", "", "", "", "", "", "", "RR 5", {92}},
        {"ROUTE RURALE 5", "QC", "", "", "", "", "", "", "", "", "RR 5", {92}},
        {"SUBURBAN SERVICE 5", "ON", "", "", "", "", "", "", "", "", "SS 5", {92}},
        {"SERVICE SUBURBAIN 5", "QC", "", "", "", "", "", "", "", "", "SS 5", {92}},
        // ROUTE with a number is a street type, RTE with a number a rural route.
        {"100 ROUTE 221", "QC", "100", "", "", "221", "RTE", "", "", "", "", {92}},
        {"RTE 117", "QC", "", "", "", "", "", "", "", "", "RR 117", {}},
        // A north word in rows 0-14 joins a west word; each raises 92.
        {"10 KING ST NORTH WEST", "ON", "10", "", "", "KING", "ST", "NW", "", "", "", {92}},
        // Row 20 on (a variant spelling) raises 14.
        {"10 KING ST WST", "ON", "10", "", "", "KING", "ST", "W", "", "", "", {14}},
        // AVENUE is AVE in Ontario and held as AV in Quebec.
        {"10 GRANVILLE AVENUE", "ON", "10", "", "", "GRANVILLE", "AVE", "", "", "", "", {92}},
        {"10 DU PARC AVENUE", "QC", "10", "", "", "DU PARC", "AV", "", "", "", "", {92}},
        // Installation rows: a variant spelling (row 14) raises 42 and 81.
        {"PO BOX 12 STA A", "ON", "", "", "", "", "", "", "PO Box 12", "STN A", "", {42, 81, 92}},
        {"CP 45 SUCC IBERVILLE", "QC", "", "", "", "", "", "", "CP 45", "SUCC IBERVILLE", "", {}},
        {"CASE POSTALE 12", "QC", "", "", "", "", "", "", "CP 12", "", "", {92}},
        {"GENERAL DELIVERY", "ON", "", "", "", "", "", "", "GD", "", "", {}},
        {"POSTE RESTANTE", "QC", "", "", "", "", "", "", "PR", "", "", {92}},
    };
    for (const auto& c : cases) {
        parse(c.text, c.province);
        const auto& b = B();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(field(b.civic_number.view()), c.civic);
        EXPECT_EQ(field(b.suite_number.view()), c.suite);
        EXPECT_EQ(field(b.suite_designator.view()), c.designator);
        EXPECT_EQ(field(b.street_name.view()), c.name);
        EXPECT_EQ(field(b.street_type.view()), c.type);
        EXPECT_EQ(field(b.street_direction.view()), c.dir);
        const std::string box = field(b.box_type.view()).empty()
                                    ? field(b.general_delivery.view())
                                    : field(b.box_type.view()) + " " + field(b.box_number.view());
        EXPECT_EQ(box, c.box);
        const std::string inst = field(b.installation_type.view()).empty()
                                     ? ""
                                     : field(b.installation_type.view()) + " " + field(b.installation_qualifier.view());
        EXPECT_EQ(field(inst), c.inst);
        const std::string route = field(b.service_type.view()).empty()
                                      ? ""
                                      : field(b.service_type.view()) + " " + field(b.route_number.view());
        EXPECT_EQ(route, c.route);
        EXPECT_EQ(std::vector<int>(e->err.PARAM_ERR, e->err.PARAM_ERR + e->err.count), c.errors);
    }
}

}  // namespace
