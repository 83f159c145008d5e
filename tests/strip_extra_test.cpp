// The extra-text rule: which words of the extra information are kept, trimmed
// or dropped as mere repeats of the matched address.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "qarn/engine.h"
#include "table_rows.h"

namespace {

using sv = std::string_view;
using table_rows::add_row;

class StripExtraTest : public ::testing::Test {
protected:
    std::unique_ptr<qarn::Engine> e = std::make_unique<qarn::Engine>();

    void SetUp() override {
        add_row(e->tables.VQSTREET, "AVENUE", 'E', "AVE", "AV");
        add_row(e->tables.VQSTREET, "STREET", 'E', "ST", "RUE");
        add_row(e->tables.VQDIRECT, "NORTH", 'E', "N", "N");
        civic("MAIN", "ST", "", "SPRINGFIELD", "12");
        before("MAINE", "SPRINGFIELD");
    }

    // VALID as a civic address (type 11); fields blank-filled as the checker holds them.
    void civic(sv street, sv type, sv dir, sv muni, sv number, sv suite = "", sv designator = "") {
        qarn::ParsedAddress& v = e->parse.VALID;
        v.record_type = '1';
        v.address_type = '1';
        v.street_name.lset(street);
        v.street_type.lset(type);
        v.street_direction.lset(dir);
        v.municipality.lset(muni);
        v.civic_number.lset(number);
        v.suite_number.lset(suite);
        v.suite_designator.lset(designator);
    }
    // VALID as a station address of record type rt.
    void station(char rt, sv area, sv type, sv qualifier) {
        qarn::ParsedAddress& v = e->parse.VALID;
        v.record_type = rt;
        v.address_type = '2';
        v.installation_area.lset(area);
        v.installation_type.lset(type);
        v.installation_qualifier.lset(qualifier);
        v.street_name.lset("");
        v.municipality.lset("SPRINGFIELD");
        e->isam.VQPOST3.installation_area.set("SPRINGFIELD");
    }
    void before(sv street, sv muni) {
        e->parse.BEFORE.street_name.set(street);
        e->parse.BEFORE.municipality.set(muni);
    }
    std::pair<int, std::string> run(sv extra, sv sequence = "") {
        qarn::Text<49> out("junk");
        int r = qarn::strip_extra(*e, e->parse.VALID, extra, out, sequence);
        return {r, std::string(out.view())};
    }
};

TEST_F(StripExtraTest, CivicWordsAndComponents) {
    struct Case {
        sv extra;
        int result;
        sv out;
    };
    for (const Case& c : {
             Case{"MAINTENANCE DEPT", 1, "DEPT"},     // the street word starts a longer word
             Case{"BACK OF MAIN", 1, "BACK OF"},      // the word that holds it goes
             Case{"DOOR MAINT REAR", 1, "DOOR REAR"},  // cut out with its following blank
             Case{"SPRINGFIELD", 0, ""},              // the municipality's only word
             Case{"REAR 12", 0, ""},                  // everything up to the civic number
             Case{"  ST   ", 0, ""},                  // the street type alone
             Case{"STREET", 0, ""},                   // the long form of the type
             Case{"BACK   DOOR  ", 1, "BACK DOOR"},
             Case{"CASE POSTALE", 1, "CASE POSTALE"},  // no station words on a civic address
             Case{"MAI", 0, ""},                       // the text inside a street word
             Case{"XST DOOR", 1, "XST DOOR"},          // a component that ends a longer word
             Case{"STRE", 0, ""},                      // the text inside a long form ends the pass
         }) {
        SCOPED_TRACE(c.extra);
        auto [r, out] = run(c.extra);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(StripExtraTest, UnchangedStreetAndMunicipalityMeetOnlyTheWholeTextComparison) {
    civic("MAIN", "ST", "N", "SPRINGFIELD", "12");
    before("M A IN", "SPRING FIELD");  // same once blanks are removed
    EXPECT_EQ(run("REAR 12"), std::make_pair(1, std::string("REAR 12")));
    EXPECT_EQ(run("MAINTENANCE DEPT"), std::make_pair(1, std::string("MAINTENANCE DEPT")));
    EXPECT_EQ(run("MAIN STREET"), std::make_pair(0, std::string()));  // the name and long type
    EXPECT_EQ(run("NORTH"), std::make_pair(0, std::string()));        // the direction's long form
}

TEST_F(StripExtraTest, NameWordsWithNothingLeftAfterDotsAndBlanksCutNothing) {
    civic("MAIN .", "ST", "", "SPRINGFIELD", "12");
    EXPECT_EQ(run("BACK DOOR"), std::make_pair(1, std::string("BACK DOOR")));
    civic("MAIN", "ST", "", "SPRING  FIELD", "12");  // an empty word between the blanks
    EXPECT_EQ(run("BACK DOOR"), std::make_pair(1, std::string("BACK DOOR")));
}

TEST_F(StripExtraTest, BoundedRule) {
    struct Case {
        sv sequence;
        int result;
    };
    for (const Case& c : {Case{"YNY", 0}, {"Y?Y", 0}, {"YYNNY", 0}, {"NY", 1}, {"YYN", 1},
                          {"", 1}, {"YYYY", 1}, {"?Y", 1}, {"YNN?Y", 0}}) {
        SCOPED_TRACE(c.sequence);
        EXPECT_EQ(run("BACK DOOR", c.sequence).first, c.result);
    }
}

TEST_F(StripExtraTest, CutToFortyNineCharacters) {
    std::string extra = "ALPHA BRAVO CHARLIE DELTA ECHO FOXTROT GOLF HOTEL INDIA JULIET";
    auto [r, out] = run("  " + extra);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(out, extra.substr(0, 49));
    // A cut that ends on a blank loses it.
    auto [r2, out2] = run("ALPHA BRAVO CHARLIE DELTA ECHO FOXTROT GOLF HOTE LIMA");
    EXPECT_EQ(r2, 1);
    EXPECT_EQ(out2, "ALPHA BRAVO CHARLIE DELTA ECHO FOXTROT GOLF HOTE");
}

TEST_F(StripExtraTest, StationWords) {
    struct Case {
        char rt;
        sv type, qualifier, extra;
        int result;
        sv out;
    };
    for (const Case& c : {
             Case{'4', "RPO", "", "RURAL ROUTE", 0, ""},
             Case{'4', "RPO", "", "RURAL POST OFFICE", 0, ""},  // own-language long form
             Case{'4', "RPO", "", "COMPTOIR POSTAL", 0, ""},    // other-language long form
             Case{'3', "", "", "CASE POSTALE", 0, ""},
             Case{'5', "", "", "POSTE RESTANTE", 0, ""},
             Case{'3', "STN", "A", "STATION A", 0, ""},          // long form and qualifier
             Case{'3', "STN", "", "SPRINGFIELD", 0, ""},         // the installation area
             Case{'3', "STN", "", "PLEASE RING", 1, "PLEASE RING"},
             Case{'3', "STN", "", "LOBBY STN DESK", 1, "DESK"},  // up to the component
             Case{'5', "CC", "", "CONCESSION COMMERCIALE", 0, ""},  // the whole type
             Case{'5', "CCX", "", "CONCESSION COMMERCIALE", 1, "CONCESSION COMMERCIALE"},
             // The qualifier's tail goes only as whole words (its cut keeps the blank
             // in front of what follows).
             Case{'3', "STN", "DU PARC", "PARC BUREAU 5", 1, " BUREAU 5"},
             Case{'3', "STN", "DU PARC", "PARCELLE 12", 1, "PARCELLE 12"},
         }) {
        SCOPED_TRACE(c.extra);
        station(c.rt, "SPRINGFIELD", c.type, c.qualifier);
        auto [r, out] = run(c.extra);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(out, c.out);
    }
}

}  // namespace
