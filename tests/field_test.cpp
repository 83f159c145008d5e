#include "qarn/field.h"

#include <gtest/gtest.h>

#include <string>

using qarn::Field;
using qarn::Text;

TEST(Field, LayoutIsWidthPlusOne) {
    static_assert(sizeof(Field<35>) == 36);
    static_assert(sizeof(Field<6>[50]) == 350);
}

TEST(Field, WritesAreBoundedByWidth) {
    Field<4> f{};
    f.set("ABCDEFGH");
    EXPECT_EQ(f.view(), "ABCD");
    f.lset("AB");
    EXPECT_EQ(f.view(), "AB  ");
    f.set("");
    EXPECT_TRUE(f.empty());
    f.lset(std::string(5000, 'x'));
    EXPECT_EQ(f.view(), "xxxx");
    EXPECT_EQ(f.b[4], '\0');
}

TEST(Text, AppendsAreCutAtCapacity) {
    Text<5> t("ABC");
    t.append("DEFG");
    EXPECT_EQ(t.view(), "ABCDE");
    t.push_back('Z');
    EXPECT_EQ(t.size(), 5u);
    t.truncate(2);
    EXPECT_EQ(t.view(), "AB");
    EXPECT_STREQ(t.c_str(), "AB");
}
