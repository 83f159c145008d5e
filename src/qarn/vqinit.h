// Engine start-up, reference tables and shut-down.
#pragma once

#include <cstdint>
#include <string_view>

#include "qarn/field.h"

namespace qarn {

struct Engine;

struct Startup {
    Field<1023> vqenv_data = {};       // data directory handed over by VQENV slot 0
    int qar_error = 0;                 // class of the last start-up failure (0 or 2)
    std::int64_t VQSTAT_REC[207] = {}; // checks since the statistics were last cleared
};

// Message buffer of VQINIT and Nloadfile: 255 characters and a NUL.
using StartMessage = Field<255>;

// Slot 0 keeps the first 1023 characters of text as the data directory;
// other slots change nothing. Returns 1.
int VQENV(Engine& e, int slot, std::string_view text);
// Opens the postal database of the data directory (parameter file "pmail.p"
// for mode 1, else "mail.p"), loads the reference tables and message texts,
// fills the number words and clears the statistics. 1 started, 0 failed; the
// message is left in message and the failure class in qar_error.
int VQINIT(Engine& e, StartMessage& message, int mode);
// Class of the last start-up failure: 0 none, 2 data directory, parameter file or tables.
int VQERROR(const Engine& e);
// Closes the database and zeroes the tables and work records. Returns 0.
int VQCLEAN(Engine& e);
// Zeroes the statistics.
void VQCLRST(Engine& e);

// Loads the reference tables and message texts from index 14. 1 loaded; 0
// when a table exceeds its capacity or a row number its range (message names
// the table).
int Nloadfile(Engine& e, StartMessage& message);
// Row of the pristine copy of table ("SUITE ", "STREET", "DIRECT", "INSTAL",
// "MODE  ", "PROV  ") whose text equals key blank-padded, searched over its
// first count rows; -1 when none. mode 0 is the exact match, the only one.
int Tlokup(const Engine& e, std::string_view table, std::string_view key, int mode, int count);

}  // namespace qarn
