// The reference tables in memory, the message texts and the number words.
#pragma once

#include <cstdint>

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

// The first bytes of a table's texts and abbreviations (in capitals for the
// street types, as stored otherwise), packed once when the tables are loaded,
// so that the parse finds a word's rows sixteen at a time without packing
// them for every address. built is false for tables filled by other means;
// rows is the count it was packed for.
template <int N>
struct FirstByteIndex {
    static constexpr int padded = (N + 15) / 16 * 16;
    bool built;
    int rows;
    char text[padded];
    char a[padded];
};

// The first bytes of the delivery table's search list (its first rows) and
// the rows among them whose text begins with a blank or is empty, packed
// once when the tables are loaded; rows is the count it was packed for.
struct DeliveryFirsts {
    bool built;
    int rows;
    char first_byte[32];
    std::uint32_t blank_first;
};

// The lengths of a table's texts with trailing blanks cut, measured for all
// N rows once when the tables are loaded; rows is the loaded count then.
template <int N>
struct TextLengths {
    bool built;
    int rows;
    unsigned char len[N];
};

struct Tables;
// Packs the first-byte indexes of the loaded tables.
void index_tables(Tables& t);

struct Tables {
    RefTable<211> VQDELIVERY, VQDEL_DATA;
    RefTable<31> VQDIRECT, VQDIR_DATA;
    RefTable<31> VQINSTALL, VQINST_DATA;
    RefTable<41> VQPROVINCE, VQPROV_DATA;
    RefTable<226> VQSTREET, VQSTR_DATA;
    RefTable<13> VQSUITE, VQSUI_DATA;
    FirstByteIndex<226> street_type_firsts;
    FirstByteIndex<31> direction_firsts, installation_firsts;
    DeliveryFirsts delivery_firsts;
    TextLengths<211> delivery_lengths;
    TextLengths<13> suite_lengths;
    Field<70> PARAM_MSG[100];
    Nums NUMS;
};

}  // namespace qarn
