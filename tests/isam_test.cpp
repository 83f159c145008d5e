// Keyed reads through IGET and record unpacking into the engine's views.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "qarn/engine.h"
#include "qarn/isam.h"
#include "qarn/record_layout.h"
#include "store_fixture.h"

namespace {

using fixture::record;
using qarn::IGET;

std::string civic(std::string_view community, std::string_view street, std::string_view pc) {
    return record(160, {{0, "11ON"}, {4, community}, {34, street}, {64, "ST"}, {73, "000099"},
                        {90, "000001"}, {115, community}, {145, pc}, {156, "ANYN"}});
}

// Source order: r0 .. r4.
const std::vector<std::string> kPostal = {
    civic("TORONTO", "KING", "M5V1A1"),      // r0
    civic("TORONTO", "QUEEN", "M5V2B2"),     // r1
    civic("TORONTO", "KING", "M5V1A1"),      // r2 (same keys as r0)
    record(160, {{0, "32ON"}, {4, "OTTAWA"}, {34, "STN A"}, {64, "STN"}, {69, "QUALIFIER"}, {84, "00099"},
                 {90, "YAUX1AUXTEXT"}, {110, "00001"}, {115, "OTTAWA"}, {145, "K1N5A1"}, {157, "DYY"}}),  // r3
    civic("TORONTO", "ADELAIDE", "M5H1A1"),  // r4
};
// Key 0 order: r4 r0 r2 r1 r3. Key 1 order: r3 r4 r0 r2 r1.

std::string prefix34(std::string_view type, std::string_view community) {
    std::string s = record(34, {{0, type}, {2, "ON"}, {4, community}});
    return s;
}

struct PostalDir : fixture::BuiltDir {
    PostalDir()
        : BuiltDir({.postal = fixture::lines(kPostal),
                    .street_xref = record(139, {{0, "SON"}, {3, "TORONTO"}, {33, "OLD KING"},
                                                {63, "RD"}, {69, "E"}, {71, "KING"}, {101, "ST"},
                                                {107, "W"}, {109, "TORONTO"}}) + "\n",
                    .muni_xref = record(71, {{0, "MQC"}, {3, "MONTREAL NORD"}, {33, "MONTREAL"},
                                             {63, "x1H1GQCy"}}) + "\n",
                    .accent = record(120, {{0, "MONTREAL"}, {60, "MONTR\\EAL"}}) + "\n",
                    .tables = "MODE  RR\n"}) {
        EXPECT_EQ(error, "");
    }
};

// Every record view, byte for byte.
struct Snapshot {
    std::vector<char> bytes;
    explicit Snapshot(const qarn::KeyedReads& k) {
        auto add = [&](const auto& v) {
            const char* p = reinterpret_cast<const char*>(&v);
            bytes.insert(bytes.end(), p, p + sizeof v);
        };
        add(k.VQWHOLE_BUFFER); add(k.VQPOST0); add(k.VQPOST1); add(k.VQPOST2); add(k.VQPOST3);
        add(k.VQPOST4); add(k.VQPOST5); add(k.VQXREF_M); add(k.VQXREF_S); add(k.VQACNT);
    }
    bool operator==(const Snapshot& o) const { return bytes == o.bytes; }
};

class IgetTest : public ::testing::Test {
protected:
    static PostalDir* dir;
    static void SetUpTestSuite() { dir = new PostalDir; }
    static void TearDownTestSuite() { delete dir; }
    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();
    void SetUp() override {
        ASSERT_EQ(e->isam.kit.OPNISAM(dir->out / "mail.p"), 0);
        ASSERT_EQ(e->isam.kit.ALCSET(21), 0);
    }
    std::string street() const { return std::string(qarn::Field<30>(e->isam.VQPOST1.street_name).view().substr(0, 8)); }
};
PostalDir* IgetTest::dir = nullptr;

TEST_F(IgetTest, FirstAndNextCountUpAndTheEndLeavesTheLastRecord) {
    std::string key = prefix34("11", "TORONTO");
    EXPECT_EQ(IGET(*e, key, 0, 3, 0, -1, 0), 0);
    EXPECT_EQ(street(), "ADELAIDE");
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 0, 0), 1);
    EXPECT_EQ(street(), "KING    ");
    EXPECT_EQ(e->isam.VQPOST0.postal_code.view(), "M5V1A1");
    EXPECT_EQ(IGET(*e, key, 0, 3, 0, 1, 0), 2);
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 2, 0), 3);
    EXPECT_EQ(street(), "QUEEN   ");
    Snapshot last(e->isam);
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 3, 0), -1);
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 3, 0), -1);
    EXPECT_TRUE(Snapshot(e->isam) == last);
    EXPECT_EQ(std::string(e->isam.VQWHOLE_BUFFER.view()), kPostal[1]);
}

TEST_F(IgetTest, PostalCodeKeyUsesTheFirstSixCharacters) {
    EXPECT_EQ(IGET(*e, "M5V1A1XX", 0, 3, 1, -1, 1), 0);
    EXPECT_EQ(e->isam.VQPOST0.postal_code.view(), "M5V1A1");
    EXPECT_EQ(IGET(*e, "M5V1A1XX", 0, 3, 1, 0, 1), 1);  // r2, its duplicate
    EXPECT_EQ(IGET(*e, "M5V1A1XX", 0, 3, 1, 1, 1), -1);
    // Key 2 cuts at 35: type, address type, province and municipality.
    std::string k2 = "11ONTORONTO" + std::string(23, ' ') + "IGNORED";  // 35th byte past the 34-byte key
    EXPECT_EQ(IGET(*e, k2, 0, 3, 2, -1, 2), 0);
    EXPECT_EQ(IGET(*e, k2, 0, 3, 2, 0, 2), 1);
}

TEST_F(IgetTest, NoMatchAndRefusedReadsLeaveTheGlobals) {
    ASSERT_EQ(IGET(*e, "M5V2B2", 0, 3, 1, -1, 1), 0);
    ASSERT_EQ(IGET(*e, "MONTREAL", 0, 8, 12, -1, 11), 0);
    Snapshot before(e->isam);
    EXPECT_EQ(IGET(*e, "M5V9Z9", 0, 3, 1, -1, 1), -1);
    EXPECT_EQ(IGET(*e, "M5V9Z9", 0, 3, 1, 0, 1), -1);  // the failed set has no next
    struct Refused {
        int kind, keyno;
    } refused[] = {{2, 0}, {4, 1}, {-1, 0}, {9, 12}, {3, 3}, {3, 14}, {3, -1}, {0, 3}, {0, 12}, {1, 10}, {8, 10}, {8, 0}};
    for (const Refused& r : refused) {
        EXPECT_EQ(IGET(*e, "", 0, r.kind, r.keyno, -1, 1), -1) << r.kind << "/" << r.keyno;
        EXPECT_EQ(IGET(*e, "", 0, r.kind, r.keyno, 0, 1), -1) << r.kind << "/" << r.keyno;
    }
    EXPECT_EQ(IGET(*e, "M5V2B2", 0, 3, 1, -1, 21), -1);  // no such key set
    EXPECT_EQ(IGET(*e, "M5V2B2", 0, 3, 1, -1, -1), -1);
    EXPECT_EQ(qarn::Load_Memory(*e, 2, kPostal[0]), -1);
    EXPECT_TRUE(Snapshot(e->isam) == before);
    // The refused calls left set 1 where it was.
    EXPECT_EQ(IGET(*e, "M5V2B2", 0, 3, 1, 0, 1), -1);
}

TEST_F(IgetTest, ReadsWithoutAnOpenFileSetReturnMinusOne) {
    auto fresh = std::make_unique<qarn::Engine>();
    EXPECT_EQ(IGET(*fresh, "M5V1A1", 0, 3, 1, -1, 1), -1);
    EXPECT_EQ(IGET(*fresh, "M5V1A1", 4, 3, 1, 0, 1), -1);
    e->isam.kit.CLISAM();
    EXPECT_EQ(IGET(*e, "M5V1A1", 0, 3, 1, -1, 1), -1);
}

TEST_F(IgetTest, ProbeInAnotherSetLeavesTheScanButMovesModeFour) {
    std::string key = prefix34("11", "TORONTO");
    ASSERT_EQ(IGET(*e, key, 0, 3, 0, -1, 0), 0);  // r4 ADELAIDE
    ASSERT_EQ(IGET(*e, key, 1, 3, 0, 0, 0), 1);   // r0 KING
    ASSERT_EQ(IGET(*e, prefix34("32", "OTTAWA"), 0, 3, 0, -1, 17), 0);  // probe: r3
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 1, 0), 2);  // set 0 goes on: r2 KING
    EXPECT_EQ(street(), "KING    ");
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 2, 0), 3);  // r1 QUEEN
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 3, 0), -1);

    ASSERT_EQ(IGET(*e, key, 0, 3, 0, -1, 0), 0);               // r4
    ASSERT_EQ(IGET(*e, "M5V2B2", 0, 3, 1, -1, 18), 0);         // probe of the same data file: r1
    EXPECT_EQ(IGET(*e, key, 4, 3, 0, 0, 0), 1);                // after r1 in key 0 order: r3
    EXPECT_EQ(e->isam.VQPOST0.record_type, '3');
    EXPECT_EQ(IGET(*e, key, 4, 3, 0, 1, 0), -1);               // r3 is the last
    EXPECT_EQ(IGET(*e, key, 4, 3, 0, -1, 0), 0);               // a mode 4 first read is a prefix read
    EXPECT_EQ(street(), "ADELAIDE");
}

TEST_F(IgetTest, RepeatedFirstReadThroughSetZeroAsksTheStoreOnlyAfterAMove) {
    auto log = std::make_unique<qarn::ReadLog>();
    e->isam.log = log.get();
    std::string key = prefix34("11", "TORONTO");
    ASSERT_EQ(IGET(*e, key, 0, 3, 0, -1, 0), 0);  // r4 ADELAIDE
    ASSERT_EQ(qarn::Load_Memory(*e, 3, kPostal[1]), 0);  // other views
    Snapshot clobbered(e->isam);
    // Nothing moved: the same record, unpacked again, without a read.
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, -1, 0), 0);
    EXPECT_EQ(street(), "ADELAIDE");
    EXPECT_FALSE(Snapshot(e->isam) == clobbered);
    EXPECT_EQ(log->count, 1);
    // The set goes on from there, and its data file's current record is r4.
    EXPECT_EQ(IGET(*e, key, 4, 3, 0, 0, 0), 1);  // after r4 in key 0 order
    EXPECT_EQ(street(), "KING    ");
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 1, 0), 2);  // set 0 still on r4: r0 next
    EXPECT_EQ(street(), "KING    ");
    EXPECT_EQ(log->count, 3);
    // After a step of the set, or a postal read in another set, it is known
    // from the first read: set 0's place is paid by its next step.
    EXPECT_EQ(IGET(*e, key, 0, 3, 0, -1, 0), 0);
    EXPECT_EQ(log->count, 3);
    ASSERT_EQ(IGET(*e, "M5V2B2", 0, 3, 1, -1, 18), 0);  // r1
    EXPECT_EQ(IGET(*e, key, 0, 3, 0, -1, 0), 0);
    EXPECT_EQ(street(), "ADELAIDE");
    EXPECT_EQ(log->count, 4);
    EXPECT_EQ(IGET(*e, key, 4, 3, 0, 0, 0), 1);  // after r4 again, not after r1
    EXPECT_EQ(street(), "KING    ");
    EXPECT_EQ(IGET(*e, key, 0, 3, 0, -1, 0), 0);
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 0, 0), 1);  // the owed first read, then r0
    EXPECT_EQ(street(), "KING    ");
    EXPECT_EQ(e->isam.last_postal, kPostal[0]);
    EXPECT_EQ(log->count, 7);
    // A target none was read with, or another set, is another read.
    EXPECT_EQ(IGET(*e, key, 0, 3, 0, -1, 0), 0);
    EXPECT_EQ(IGET(*e, prefix34("32", "OTTAWA"), 0, 3, 0, -1, 0), 0);
    EXPECT_EQ(IGET(*e, key, 0, 3, 0, -1, 17), 0);
    EXPECT_EQ(IGET(*e, key, 0, 3, 0, -1, 17), 0);
    EXPECT_EQ(log->count, 10);
    // A first read that found nothing finds nothing again, and leaves set 0
    // with nothing to step through.
    const std::string none = prefix34("11", "WINDSOR");
    EXPECT_EQ(IGET(*e, key, 0, 3, 0, -1, 0), 0);
    EXPECT_EQ(IGET(*e, none, 0, 3, 0, -1, 0), -1);
    EXPECT_EQ(IGET(*e, none, 0, 3, 0, -1, 0), -1);
    EXPECT_EQ(log->count, 11);
    EXPECT_EQ(IGET(*e, none, 1, 3, 0, 0, 0), -1);
    EXPECT_EQ(IGET(*e, key, 4, 3, 0, 0, 0), 1);  // the current record is still r4
    EXPECT_EQ(street(), "KING    ");
    e->isam.log = nullptr;
}

TEST_F(IgetTest, FirstReadsKnownBeforeAreMatchedByTheWholeTarget) {
    auto log = std::make_unique<qarn::ReadLog>();
    e->isam.log = log.get();
    const std::string stem = prefix34("11", "TORONTO");
    const std::string king = stem + "KING";
    const std::string none = stem + "KINGS";
    struct Ask {
        const std::string& target;
        std::int64_t found;
        const char* name;
    };
    const Ask asks[] = {{king, 0, "KING    "}, {stem, 0, "ADELAIDE"}, {none, -1, ""}};
    for (int round = 0; round < 2; ++round)
        for (const Ask& a : asks) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", target of " << a.target.size());
            ASSERT_EQ(IGET(*e, "M5V2B2", 0, 3, 1, -1, 18), 0);  // a postal read elsewhere between
            EXPECT_EQ(IGET(*e, a.target, 0, 3, 0, -1, 0), a.found);
            if (a.found == 0) {
                EXPECT_EQ(street(), a.name);
            }
        }
    // Only the first round asked the store through set 0.
    EXPECT_EQ(log->count, 3 + 6);
    e->isam.log = nullptr;
}

TEST_F(IgetTest, AnOwedReloadIsPaidByTheFirstReadThatDependsOnIt) {
    const std::string key = prefix34("11", "TORONTO");
    const std::string r4key = kPostal[4].substr(0, 89);
    auto reload = [&] {  // the best candidate r4, as found by an earlier reload
        std::string_view r4;
        ASSERT_EQ(qarn::IGET_raw(*e, r4key, 0, 3, 0, -1, 0, r4), 0);
        ASSERT_EQ(IGET(*e, key, 0, 3, 0, -1, 0), 0);  // set 0 on r4 again, under the street
        ASSERT_EQ(IGET(*e, key, 1, 3, 0, 0, 0), 1);   // r0
        ASSERT_EQ(IGET(*e, "M5V2B2", 0, 3, 1, -1, 1), 0);  // r1 is the file's current record
        qarn::owe_reload(*e, r4, r4key, "M5H1A1");
        EXPECT_EQ(street(), "ADELAIDE");
    };
    // A step of set 0 goes on from r4 under r4's whole key: nothing follows.
    reload();
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 1, 0), -1);
    EXPECT_EQ(IGET(*e, key, 4, 3, 0, 0, 0), 1);  // the file's current record is r4: r0 next
    EXPECT_EQ(street(), "KING    ");
    // A step in key order goes on after r4; set 0 is still owed.
    reload();
    EXPECT_EQ(IGET(*e, key, 4, 3, 0, 0, 0), 1);
    EXPECT_EQ(street(), "KING    ");
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 1, 0), -1);
    EXPECT_EQ(IGET(*e, key, 4, 3, 0, 0, 0), 1);  // after r0 now: r2
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 1, 0), -1);
    // A first read of set 0 cancels what it owes; another read that finds a
    // record makes that one current.
    reload();
    EXPECT_EQ(IGET(*e, key, 0, 3, 0, -1, 0), 0);  // r4 under the street
    EXPECT_EQ(IGET(*e, key, 1, 3, 0, 0, 0), 1);   // r0
    EXPECT_EQ(IGET(*e, key, 4, 3, 0, 1, 0), 2);   // after r0: r2
    EXPECT_EQ(e->isam.VQPOST0.postal_code.view(), "M5V1A1");
}

TEST_F(IgetTest, AReloadIsKnownFromTheWalkThatFoundTheCandidateOnlyWhereTheReadsWouldEndThere) {
    const std::string street = prefix34("11", "TORONTO");
    auto key_of = [](int r) { return kPostal[static_cast<std::size_t>(r)].substr(0, 89); };
    // The record the reload's own reads end on: the first of the key, read on to pc.
    auto reads = [&](const std::string& key, std::string_view pc) {
        std::string_view rec;
        std::int64_t p = qarn::IGET_raw(*e, key, 0, 3, 0, -1, 0, rec);
        while (p != -1 && !pc.empty() && rec.substr(145, 6) != pc) {
            p = qarn::IGET_raw(*e, key, 1, 3, 0, p, 0, rec);
            if (p != -1 && !rec.substr(0, 89).starts_with(key)) break;
        }
        return rec.data();
    };
    struct Case {
        int set;           // the walk: set 0 under the street (key 0), set 1 under M5V1A1 (key 1)
        int steps;         // next reads after the first
        int best;          // the candidate it ends on
        const char* pc;    // the saved postal code
        bool known;
    };
    const Case cases[] = {
        {0, 0, 4, "M5H1A1", true},   // first of the street: heads its key
        {0, 0, 4, "M5V1A1", false},  // not its postal code: the reads go on
        {0, 1, 0, "M5V1A1", true},   // differs from r4 before: heads its key
        {0, 2, 2, "M5V1A1", false},  // same key as r0 before it
        {1, 0, 0, "M5V1A1", true},   // first of its postal code
        {1, 0, 0, "", false},        // no postal code: the first of the key in any postal code
        {1, 1, 2, "M5V1A1", false},  // r0 before it holds its key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "walk of set " << c.set << ", " << c.steps << " steps, r" << c.best);
        e = std::make_unique<qarn::Engine>();
        ASSERT_EQ(e->isam.kit.OPNISAM(dir->out / "mail.p"), 0);
        ASSERT_EQ(e->isam.kit.ALCSET(21), 0);
        const std::string target = c.set == 0 ? street : std::string("M5V1A1");
        std::int64_t p = IGET(*e, target, 0, 3, c.set == 0 ? 0 : 1, -1, static_cast<std::int16_t>(c.set));
        for (int i = 0; i < c.steps; ++i) p = IGET(*e, target, 1, 3, c.set == 0 ? 0 : 1, p, static_cast<std::int16_t>(c.set));
        ASSERT_EQ(p, c.steps);
        ASSERT_EQ(e->isam.last_postal, kPostal[static_cast<std::size_t>(c.best)]);
        qarn::note_best(*e, key_of(c.best));
        std::string_view known;
        EXPECT_EQ(qarn::reload_known(*e, key_of(c.best), c.pc, known), c.known);
        if (c.known) {
            EXPECT_EQ(known.data(), reads(key_of(c.best), c.pc));
        }
    }
    // Another open of the store forgets what the walk found.
    std::string_view known;
    ASSERT_EQ(e->isam.kit.CLISAM(), 0);
    ASSERT_EQ(e->isam.kit.OPNISAM(dir->out / "mail.p"), 0);
    EXPECT_FALSE(qarn::reload_known(*e, key_of(2), "M5V1A1", known));
}

TEST_F(IgetTest, LoadMemoryOfTheWholeBufferReproducesTheRead) {
    for (const char* pc : {"M5V2B2", "K1N5A1"}) {
        auto a = std::make_unique<qarn::Engine>();
        ASSERT_EQ(a->isam.kit.OPNISAM(dir->out / "mail.p"), 0);
        ASSERT_EQ(a->isam.kit.ALCSET(1), 0);
        ASSERT_EQ(IGET(*a, pc, 0, 3, 1, -1, 0), 0);
        Snapshot read(a->isam);
        qarn::Field<160> saved = a->isam.VQWHOLE_BUFFER;
        EXPECT_EQ(saved.size(), 160u);
        qarn::Clear_Memory(*a);
        EXPECT_EQ(qarn::Load_Memory(*a, 3, saved), 0);
        EXPECT_TRUE(Snapshot(a->isam) == read) << pc;
    }
}

TEST_F(IgetTest, ClearMemoryLeavesTheAccentRecord) {
    ASSERT_EQ(IGET(*e, "MONTREAL", 0, 8, 12, -1, 11), 0);
    EXPECT_EQ(e->isam.VQACNT.accented_name.view().substr(0, 9), "MONTR\\EAL");
    ASSERT_EQ(IGET(*e, "K1N5A1", 0, 3, 1, -1, 1), 0);
    ASSERT_EQ(IGET(*e, "MQCMONTREAL NORD", 0, 0, 10, -1, 10), 0);
    qarn::Acnt acnt = e->isam.VQACNT;
    qarn::Clear_Memory(*e);
    EXPECT_EQ(std::memcmp(&acnt, &e->isam.VQACNT, sizeof acnt), 0);
    qarn::KeyedReads& k = e->isam;
    std::vector<std::pair<const void*, std::size_t>> cleared = {
        {&k.VQWHOLE_BUFFER, sizeof k.VQWHOLE_BUFFER}, {&k.VQPOST0, sizeof k.VQPOST0}, {&k.VQPOST1, sizeof k.VQPOST1},
        {&k.VQPOST2, sizeof k.VQPOST2}, {&k.VQPOST3, sizeof k.VQPOST3}, {&k.VQPOST4, sizeof k.VQPOST4},
        {&k.VQPOST5, sizeof k.VQPOST5}, {&k.VQXREF_M, sizeof k.VQXREF_M}, {&k.VQXREF_S, sizeof k.VQXREF_S}};
    for (auto [p, n] : cleared) {
        std::vector<char> zero(n, 0);
        EXPECT_EQ(std::memcmp(p, zero.data(), n), 0);
    }
}

TEST_F(IgetTest, CrossReferenceAndAccentKinds) {
    ASSERT_EQ(IGET(*e, "MQC1MONTREAL", 0, 0, 16, -1, 16), 0);  // official name key
    const qarn::XrefM& m = e->isam.VQXREF_M;
    EXPECT_EQ(m.xref_letter, 'M');
    EXPECT_EQ(m.province_code.view(), "QC");
    EXPECT_EQ(m.alternate_name.view(), "MONTREAL NORD                 ");
    EXPECT_EQ(m.official_name.view(), "MONTREAL                      ");
    EXPECT_EQ(m.name_kind, '1');
    EXPECT_EQ(m.fsa.view(), "H1G");
    EXPECT_EQ(m.official_province.view(), "QC");
    ASSERT_EQ(IGET(*e, "SONTORONTO", 0, 1, 3, -1, 3), 0);
    const qarn::XrefS& s = e->isam.VQXREF_S;
    EXPECT_EQ(s.old_street_name.view().substr(0, 9), "OLD KING ");
    EXPECT_EQ(s.old_street_type.view(), "RD    ");
    EXPECT_EQ(s.new_street_direction.view(), "W ");
    EXPECT_EQ(s.new_municipality.view().substr(0, 8), "TORONTO ");
    EXPECT_EQ(IGET(*e, "SONTORONTO", 0, 1, 3, 0, 3), -1);
}

// Each view field against the record bytes it is cut from.
TEST(LoadMemory, TheWideAndTheNarrowUnpackAgree) {
    const bool wide = qarn::unpack_wide;
    for (int seed = 0; seed < 4; ++seed) {
        std::string rec(160, ' ');
        for (std::size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<char>(33 + (i * (5 + 2 * seed)) % 94);
        std::vector<Snapshot> got;
        for (bool w : {true, false}) {
            auto e = std::make_unique<qarn::Engine>();
            std::memset(static_cast<void*>(&e->isam.VQWHOLE_BUFFER), '\x7f',
                        reinterpret_cast<char*>(&e->isam.VQACNT + 1) - reinterpret_cast<char*>(&e->isam.VQWHOLE_BUFFER));
            qarn::unpack_wide = w && wide;
            ASSERT_EQ(qarn::Load_Memory2(*e, 3, rec.data(), rec.size()), 0);
            got.emplace_back(e->isam);
        }
        qarn::unpack_wide = wide;
        EXPECT_TRUE(got[0] == got[1]) << "record " << seed;
    }
}

TEST(LoadMemory, EveryFieldComesFromItsRecordBytes) {
    std::string rec(160, ' ');
    for (std::size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<char>(33 + (i * 7) % 94);
    auto e = std::make_unique<qarn::Engine>();
    // A sentinel in every view byte shows which bytes unpacking writes.
    std::vector<std::pair<char*, std::size_t>> views = {
        {e->isam.VQWHOLE_BUFFER.b, sizeof e->isam.VQWHOLE_BUFFER},
        {reinterpret_cast<char*>(&e->isam.VQPOST0), sizeof(qarn::Post0)},
        {reinterpret_cast<char*>(&e->isam.VQPOST1), sizeof(qarn::Post1)},
        {reinterpret_cast<char*>(&e->isam.VQPOST2), sizeof(qarn::Post2)},
        {reinterpret_cast<char*>(&e->isam.VQPOST3), sizeof(qarn::Post3)},
        {reinterpret_cast<char*>(&e->isam.VQPOST4), sizeof(qarn::Post4)},
        {reinterpret_cast<char*>(&e->isam.VQPOST5), sizeof(qarn::Post5)},
        {reinterpret_cast<char*>(&e->isam.VQXREF_M), sizeof(qarn::XrefM)},
        {reinterpret_cast<char*>(&e->isam.VQXREF_S), sizeof(qarn::XrefS)},
        {reinterpret_cast<char*>(&e->isam.VQACNT), sizeof(qarn::Acnt)}};
    constexpr char kSentinel = '\x7f';
    for (auto [p, n] : views) std::memset(p, kSentinel, n);
    ASSERT_EQ(qarn::Load_Memory2(*e, 3, rec.data(), rec.size()), 0);
    ASSERT_EQ(qarn::Load_Memory2(*e, 0, rec.data(), 71), 0);
    ASSERT_EQ(qarn::Load_Memory2(*e, 1, rec.data(), 139), 0);
    ASSERT_EQ(qarn::Load_Memory2(*e, 8, rec.data(), 120), 0);
    const qarn::KeyedReads& k = e->isam;
    struct F {
        const char* name;
        const char* got;
        std::size_t width, start, record_width;
    };
    namespace L = qarn::layout;
    constexpr L::Span kWholeRecord{0, L::postal::length};
#define FLD(f, span) F{#f, (f).b, sizeof((f).b) - 1, (span).at, (span).width}
#define FLG(c, span) F{#c, &(c), 0, (span).at, (span).width}
    const F fields[] = {
        FLD(k.VQWHOLE_BUFFER, kWholeRecord), FLG(k.VQPOST0.record_type, L::postal::record_type),
        FLG(k.VQPOST0.address_type, L::postal::address_type),
        FLD(k.VQPOST0.province_code, L::postal::province_code),
        FLD(k.VQPOST0.major_community, L::postal::major_community),
        FLD(k.VQPOST0.municipality, L::postal::municipality),
        FLD(k.VQPOST0.postal_code, L::postal::postal_code), FLD(k.VQPOST0.reserved, L::postal::reserved),
        FLG(k.VQPOST0.municipality_accent, L::postal::municipality_accent),
        FLG(k.VQPOST0.lvr_flag, L::postal::lvr_flag),
        FLG(k.VQPOST0.delivery_info_flag, L::postal::delivery_info_flag),
        FLG(k.VQPOST0.unique_flag, L::postal::unique_flag), FLD(k.VQPOST0.key_area, L::postal::key_area),
        FLD(k.VQPOST1.street_name, L::civic::street_name), FLD(k.VQPOST1.street_type, L::civic::street_type),
        FLD(k.VQPOST1.street_direction, L::civic::street_direction),
        FLG(k.VQPOST1.number_code, L::civic::number_code), FLD(k.VQPOST1.end_number, L::civic::end_number),
        FLG(k.VQPOST1.end_suffix, L::civic::end_suffix), FLD(k.VQPOST1.end_suite, L::civic::end_suite),
        FLG(k.VQPOST1.name_accent, L::civic::name_accent),
        FLD(k.VQPOST1.begin_number, L::civic::begin_number),
        FLG(k.VQPOST1.begin_suffix, L::civic::begin_suffix),
        FLD(k.VQPOST1.begin_suite, L::civic::begin_suite), FLD(k.VQPOST1.not_read, L::civic::not_read),
        FLD(k.VQPOST1.municipality, L::postal::municipality),
        FLD(k.VQPOST2.street_name, L::served::street_name),
        FLD(k.VQPOST2.street_type, L::served::street_type),
        FLD(k.VQPOST2.street_direction, L::served::street_direction),
        FLG(k.VQPOST2.number_code, L::served::number_code), FLD(k.VQPOST2.end_number, L::served::end_number),
        FLG(k.VQPOST2.end_suffix, L::served::end_suffix), FLD(k.VQPOST2.end_box, L::served::end_box),
        FLG(k.VQPOST2.name_accent, L::served::name_accent),
        FLD(k.VQPOST2.begin_number, L::served::begin_number),
        FLG(k.VQPOST2.begin_suffix, L::served::begin_suffix), FLD(k.VQPOST2.begin_box, L::served::begin_box),
        FLD(k.VQPOST2.municipality, L::postal::municipality),
        FLD(k.VQPOST2.service_type, L::served::service_type),
        FLD(k.VQPOST2.route_number, L::served::route_number),
        FLD(k.VQPOST3.installation_area, L::station::installation_area),
        FLD(k.VQPOST3.installation_type, L::station::installation_type),
        FLD(k.VQPOST3.installation_qualifier, L::station::installation_qualifier),
        FLD(k.VQPOST3.end_box, L::station::end_box), FLD(k.VQPOST3.municipality, L::postal::municipality),
        FLG(k.VQPOST3.name_accent, L::station::name_accent), FLD(k.VQPOST3.aux_code, L::station::aux_code),
        FLD(k.VQPOST3.aux_text, L::station::aux_text), FLD(k.VQPOST3.begin_box, L::station::begin_box),
        FLG(k.VQPOST3.lvr_flag, L::postal::lvr_flag),
        FLG(k.VQPOST3.delivery_info_flag, L::postal::delivery_info_flag),
        FLG(k.VQPOST3.unique_flag, L::postal::unique_flag),
        FLD(k.VQPOST4.installation_area, L::station::installation_area),
        FLD(k.VQPOST4.installation_type, L::station::installation_type),
        FLD(k.VQPOST4.installation_qualifier, L::station::installation_qualifier),
        FLD(k.VQPOST4.service_type, L::station::service_type),
        FLD(k.VQPOST4.route_number, L::station::route_number),
        FLD(k.VQPOST4.municipality, L::postal::municipality),
        FLG(k.VQPOST4.name_accent, L::station::name_accent), FLD(k.VQPOST4.aux_code, L::station::aux_code),
        FLD(k.VQPOST4.aux_text, L::station::aux_text), FLG(k.VQPOST4.lvr_flag, L::postal::lvr_flag),
        FLG(k.VQPOST4.delivery_info_flag, L::postal::delivery_info_flag),
        FLG(k.VQPOST4.unique_flag, L::postal::unique_flag),
        FLD(k.VQPOST5.installation_area, L::station::installation_area),
        FLD(k.VQPOST5.installation_type, L::station::installation_type),
        FLD(k.VQPOST5.installation_qualifier, L::station::installation_qualifier),
        FLD(k.VQPOST5.municipality, L::postal::municipality),
        FLG(k.VQPOST5.name_accent, L::station::name_accent), FLD(k.VQPOST5.aux_code, L::station::aux_code),
        FLD(k.VQPOST5.aux_text, L::station::aux_text), FLG(k.VQPOST5.lvr_flag, L::postal::lvr_flag),
        FLG(k.VQPOST5.delivery_info_flag, L::postal::delivery_info_flag),
        FLG(k.VQPOST5.unique_flag, L::postal::unique_flag),
        FLG(k.VQXREF_M.xref_letter, L::muni_xref::xref_letter),
        FLD(k.VQXREF_M.province_code, L::muni_xref::province_code),
        FLD(k.VQXREF_M.alternate_name, L::muni_xref::alternate_name),
        FLD(k.VQXREF_M.official_name, L::muni_xref::official_name),
        FLG(k.VQXREF_M.name_kind, L::muni_xref::name_kind), FLD(k.VQXREF_M.fsa, L::muni_xref::fsa),
        FLD(k.VQXREF_M.official_province, L::muni_xref::official_province),
        FLG(k.VQXREF_M.unused_66, L::muni_xref::unused_63),
        FLG(k.VQXREF_M.unused_75, L::muni_xref::unused_70),
        FLG(k.VQXREF_S.xref_letter, L::street_xref::xref_letter),
        FLD(k.VQXREF_S.province_code, L::street_xref::province_code),
        FLD(k.VQXREF_S.municipality, L::street_xref::municipality),
        FLD(k.VQXREF_S.old_street_name, L::street_xref::old_street_name),
        FLD(k.VQXREF_S.old_street_type, L::street_xref::old_street_type),
        FLD(k.VQXREF_S.old_street_direction, L::street_xref::old_street_direction),
        FLD(k.VQXREF_S.new_street_name, L::street_xref::new_street_name),
        FLD(k.VQXREF_S.new_street_type, L::street_xref::new_street_type),
        FLD(k.VQXREF_S.new_street_direction, L::street_xref::new_street_direction),
        FLD(k.VQXREF_S.new_municipality, L::street_xref::new_municipality),
        FLD(k.VQACNT.plain_name, L::accent::plain_name),
        FLD(k.VQACNT.accented_name, L::accent::accented_name),
    };
#undef FLD
#undef FLG
    for (const F& f : fields) {
        EXPECT_EQ(f.record_width, f.width ? f.width : 1) << f.name;
        if (f.width == 0) {
            EXPECT_EQ(*f.got, rec[f.start]) << f.name;
        } else {
            EXPECT_EQ(std::string_view(f.got, f.width), rec.substr(f.start, f.width)) << f.name;
            EXPECT_EQ(f.got[f.width], '\0') << f.name;
        }
    }
    // Bytes no field covers stay as they were.
    auto covers = [&](const char* p) {
        for (const F& f : fields)
            if (p >= f.got && p <= f.got + f.width) return true;
        return false;
    };
    for (auto [p, n] : views)
        for (std::size_t i = 0; i < n; ++i)
            if (!covers(p + i)) {
                EXPECT_EQ(p[i], kSentinel) << "view byte " << i << " of size " << n;
            }
    EXPECT_EQ(std::string_view(k.VQPOST0.unused_67, sizeof k.VQPOST0.unused_67), std::string(102, kSentinel));
    EXPECT_EQ(k.VQPOST0.unused_186, kSentinel);
    EXPECT_EQ(std::string_view(k.VQPOST1.unused_58, 4), std::string(4, kSentinel));

    // A record text one byte short takes the field-by-field path: the same
    // views but for the fields that reach the last byte.
    std::vector<std::vector<char>> full;
    for (auto [p, n] : views) full.emplace_back(p, p + n);
    ASSERT_EQ(qarn::Load_Memory(*e, 3, std::string_view(rec).substr(0, 159)), 0);
    for (std::size_t v = 0; v < 7; ++v)
        for (std::size_t i = 0; i < views[v].second; ++i) {
            const char* p = views[v].first + i;
            bool last = p == k.VQWHOLE_BUFFER.b + 159 || p == k.VQWHOLE_BUFFER.b + 160 ||
                        p == &k.VQPOST0.unique_flag || p == &k.VQPOST3.unique_flag ||
                        p == &k.VQPOST4.unique_flag || p == &k.VQPOST5.unique_flag;
            if (!last) {
                EXPECT_EQ(*p, full[v][i]) << "view " << v << " byte " << i;
            }
        }
    EXPECT_EQ(k.VQPOST0.unique_flag, '\0');
    EXPECT_EQ(k.VQWHOLE_BUFFER.view(), rec.substr(0, 159));

    // A short saved text fills fields only as far as it reaches.
    ASSERT_EQ(qarn::Load_Memory(*e, 3, std::string_view(rec).substr(0, 100)), 0);
    EXPECT_EQ(k.VQPOST1.begin_suite.view(), rec.substr(97, 3));
    EXPECT_EQ(k.VQPOST0.municipality.view(), "");
    EXPECT_EQ(k.VQPOST0.unique_flag, '\0');
    EXPECT_EQ(k.VQWHOLE_BUFFER.view(), rec.substr(0, 100));
}

}  // namespace
