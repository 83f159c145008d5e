# Parameter file of the sample postal database.
store  postal.mdb
file   postal       160  postal.dat
file   street_xref  139  street_xref.dat
file   muni_xref     71  muni_xref.dat
file   accent       120  accent.dat
file   table         78  vqtabl.seq
key  0  postal       0+89
key  1  postal       145+6
key  2  postal       0+4 115+30
key  3  street_xref  0+71
key 10  muni_xref    0+33
key 12  accent       0+60
key 14  table        0+6
key 16  muni_xref    0+3 64+1 33+30
