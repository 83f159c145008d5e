// The bundled sample postal database (data/postal/): record lengths, table
// capacities and the row orders the parser and checker rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
    auto unit = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.name() == "UNIT"; });
    ASSERT_NE(unit, rows.end());
    ASSERT_LT(unit - rows.begin(), 8);
    EXPECT_EQ((unit + 1)->name(), "UNITE");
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
        EXPECT_EQ(r.substr(2, 2), prov.at(pc[0])) << pc;
        EXPECT_NE(std::string("12345").find(r[0]), std::string::npos) << r;
        EXPECT_EQ(r[1], r[0] <= '2' ? '1' : '2') << r;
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

}  // namespace
