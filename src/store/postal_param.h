// The parameter file of the postal database: its data files, record lengths
// and indexes, as the engine reads them.
#pragma once

#include <string_view>

namespace store {

inline constexpr std::string_view kPostalParameterFile =
    "store  postal.mdb\n"
    "file   postal       160  postal.dat\n"
    "file   street_xref  139  street_xref.dat\n"
    "file   muni_xref     71  muni_xref.dat\n"
    "file   accent       120  accent.dat\n"
    "file   table         78  vqtabl.seq\n"
    "key  0  postal       0+89\n"
    "key  1  postal       145+6\n"
    "key  2  postal       0+4 115+30\n"
    "key  3  street_xref  0+71\n"
    "key 10  muni_xref    0+33\n"
    "key 12  accent       0+60\n"
    "key 14  table        0+6\n"
    "key 16  muni_xref    0+3 64+1 33+30\n";

}  // namespace store
