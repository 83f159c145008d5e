// The reference tables in memory, the message texts and the number words.
#pragma once

#include "qarn/field.h"

namespace qarn {

// One copy of a reference table of N rows.
template <int N>
struct RefTable {
    static constexpr int rows = N;
    Field<35> text[N];
    char code[N];
    Field<6> field_a[N];
    Field<6> field_b[N];
    int count;
};

struct Nums {
    Field<6> ordinal_digits[50];
    Field<16> ordinal_words[50];
};

struct Tables {
    RefTable<211> VQDELIVERY, VQDEL_DATA;
    RefTable<31> VQDIRECT, VQDIR_DATA;
    RefTable<31> VQINSTALL, VQINST_DATA;
    RefTable<41> VQPROVINCE, VQPROV_DATA;
    RefTable<226> VQSTREET, VQSTR_DATA;
    RefTable<13> VQSUITE, VQSUI_DATA;
    Field<70> PARAM_MSG[100];
    Nums NUMS;
};

}  // namespace qarn
