#!/usr/bin/env python3
"""Writes the fixed-width files of the sample postal database.

Reads the readable tables in data/tables/ and writes data/postal/:
vqtabl.seq (78-byte table rows), postal.dat (160), street_xref.dat (139),
muni_xref.dat (71), accent.dat (120) and mail.p. Every field is placed at
its byte offset and blank-padded, so every line has its record's length.
The output is committed; the build never runs this script.

Usage: python3 data/gen_sample.py [--check]
  --check  compare with the committed files instead of writing them.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = os.path.join(HERE, "tables")
OUT = os.path.join(HERE, "postal")
ENC = "latin-1"

MAIL_P = """\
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
"""


class Fault(Exception):
    pass


def rows(name):
    """Yields (line number, cells) of a readable table, comments skipped."""
    path = os.path.join(TABLES, name)
    with open(path, encoding=ENC) as f:
        for no, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("# ") or line == "#":
                continue
            yield no, [c.strip() for c in line.split("|")]


class Rec:
    def __init__(self, length, where):
        self.buf = bytearray(b" " * length)
        self.where = where

    def put(self, off, width, text):
        data = text.encode(ENC)
        if len(data) > width:
            raise Fault(f"{self.where}: '{text}' is longer than {width}")
        self.buf[off:off + len(data)] = data

    def num(self, off, width, text):
        if text == "":
            return
        if not text.isdigit():
            raise Fault(f"{self.where}: '{text}' is not a number")
        self.put(off, width, text.zfill(width))

    def line(self):
        return bytes(self.buf)


def flag(text, allowed, where):
    if text not in allowed:
        raise Fault(f"{where}: flag '{text}' not one of {sorted(allowed)}")
    return text


# ---- reference tables ------------------------------------------------------

TABLE_NAMES = {"MODE": "MODE  ", "DIRECT": "DIRECT", "ERRMSG": "ERRMSG",
               "INSTAL": "INSTAL", "PROV": "PROV  ", "STREET": "STREET",
               "SUITE": "SUITE "}
LOAD_ORDER = ["MODE", "DIRECT", "ERRMSG", "INSTAL", "PROV", "STREET", "SUITE"]


def table_lines():
    by_table = {t: [] for t in LOAD_ORDER}
    for no, c in rows("reference.txt"):
        where = f"reference.txt:{no}"
        t = c[0]
        if t not in TABLE_NAMES:
            raise Fault(f"{where}: unknown table '{t}'")
        r = Rec(78, where)
        r.put(0, 6, TABLE_NAMES[t])
        if t == "ERRMSG":
            n = int(c[1])
            if not 0 < n < 100:
                raise Fault(f"{where}: error number {n} outside 1-99")
            # A message slot shows the first 30 characters of the text, so
            # the whole text lives in bytes 6-35 and bytes 48-77 stay blank.
            text = f"{n:03d} {c[2]}"
            if len(text) > 30:
                raise Fault(f"{where}: '{text}' does not fit a 30-character slot")
            r.put(6, 30, text)
            r.num(42, 6, str(n))
        else:
            text, code, fa = c[1], c[2], c[3]
            fb = c[4] if len(c) > 4 else ""
            flag(code, {"E", "F", "B"}, where)
            if t == "DIRECT":
                r.put(9, 20, text)
            elif t == "STREET":
                r.put(6, 20, text)
                r.num(26, 3, str(len(by_table[t])))
            else:
                r.put(6, 35, text)
            r.put(41, 1, code)
            r.put(42, 6, fa)
            r.put(48, 6, fb)
        by_table[t].append(r.line())
    out = []
    for t in LOAD_ORDER:
        out.extend(by_table[t])
    return out


# ---- postal records ----------------------------------------------------------

def split_number(text, where):
    """'12' -> ('12', ' '); '12A' -> ('12', 'A'); '12:2' -> ('12', '2')."""
    if text == "":
        return "", " "
    if ":" in text:
        n, s = text.split(":")
        if s not in ("1", "2", "3"):
            raise Fault(f"{where}: bad fraction '{text}'")
        return n, s
    if text[-1].isalpha():
        return text[:-1], text[-1]
    return text, " "


def postal_lines():
    out = []
    for no, c in rows("postal.txt"):
        where = f"postal.txt:{no}"
        if len(c) != 20:
            raise Fault(f"{where}: {len(c)} columns, 20 expected")
        (rt, prov, community, muni, pc, name, typ, dirq, code, begin, end,
         low, high, serv, route, acc, macc, lvr, dinfo, uniq) = c
        r = Rec(160, where)
        flag(rt, {"1", "2", "3", "4", "5"}, where)
        r.put(0, 1, rt)
        r.put(1, 1, "1" if rt in "12" else "2")
        r.put(2, 2, prov)
        r.put(4, 30, community)
        r.put(115, 30, community if muni == "=" else muni)
        if len(pc) != 6:
            raise Fault(f"{where}: postal code '{pc}'")
        r.put(145, 6, pc)
        r.put(156, 1, flag(macc, {"", "A", "M", "B"}, where))
        r.put(157, 1, flag(lvr, {"", "N", "A", "B", "C", "D", "E", "F", "X"}, where))
        r.put(158, 1, flag(dinfo, {"", "Y", "N"}, where))
        r.put(159, 1, flag(uniq, {"", "Y", "N"}, where))
        flag(acc, {"", "Y", "N"}, where)
        if rt in "12":
            r.put(34, 30, name)
            r.put(64, 6, typ)
            r.put(70, 2, dirq)
            r.put(72, 1, flag(code, {"1", "2", "3", "4"}, where))
            bn, bs = split_number(begin, where)
            en, es = split_number(end, where)
            r.num(73, 6, en)
            r.put(79, 1, es)
            r.num(90, 6, bn)
            r.put(96, 1, bs)
            if rt == "1":
                for off, v in ((97, low), (80, high)):
                    if v.isdigit():
                        r.num(off, 6, v)
                    else:
                        r.put(off, 6, v)
                r.put(86, 1, acc)
            else:
                r.num(97, 5, low)
                r.num(80, 5, high)
                r.put(85, 1, acc)
                r.put(102, 2, serv)
                r.num(104, 4, route)
        else:
            r.put(34, 30, name)
            r.put(64, 5, typ)
            r.put(69, 15, dirq)
            r.put(90, 1, acc)
            if rt == "3":
                r.num(110, 5, low)
                r.num(84, 5, high)
            elif rt == "4":
                r.put(84, 2, serv)
                r.num(86, 4, route)
        out.append(r.line())
    return out


def street_xref_lines():
    out = []
    for no, c in rows("street_xref.txt"):
        where = f"street_xref.txt:{no}"
        prov, muni, oname, otype, odir, nname, ntype, ndir, nmuni = c
        r = Rec(139, where)
        r.put(0, 1, "S")
        r.put(1, 2, prov)
        r.put(3, 30, muni)
        r.put(33, 30, oname)
        r.put(63, 6, otype)
        r.put(69, 2, odir)
        r.put(71, 30, nname)
        r.put(101, 6, ntype)
        r.put(107, 2, ndir)
        r.put(109, 30, muni if nmuni == "=" else nmuni)
        out.append(r.line())
    return out


def muni_xref_lines():
    out = []
    for no, c in rows("muni_xref.txt"):
        where = f"muni_xref.txt:{no}"
        prov, alt, official, kind, fsa, oprov = c
        r = Rec(71, where)
        r.put(0, 1, "M")
        r.put(1, 2, prov)
        r.put(3, 30, alt)
        r.put(33, 30, official)
        r.put(64, 1, flag(kind, {"1", "2"}, where))
        r.put(65, 3, fsa)
        r.put(68, 2, oprov)
        out.append(r.line())
    return out


# The readable accent table writes accented letters as they are; the records
# hold the engine's 7-bit accent keys.
ACCENT_KEYS = {"Â": "$", "â": "$", "À": "=", "à": "=", "Ç": "<", "ç": "<",
               "Ê": "%", "ê": "%", "É": "*", "é": "*", "È": ">", "è": ">",
               "Ë": "!", "ë": "!", "Î": "@", "î": "@", "Ï": "?", "ï": "?",
               "Û": "\xa2", "û": "\xa2", "Ü": ";", "ü": ";", "Ô": "#", "ô": "#",
               "Ù": "+", "ù": "+"}
PLAIN = {"Â": "A", "À": "A", "Ç": "C", "Ê": "E", "É": "E", "È": "E", "Ë": "E",
         "Î": "I", "Ï": "I", "Û": "U", "Ü": "U", "Ô": "O", "Ù": "U"}


def accent_lines():
    out = []
    for no, c in rows("accent.txt"):
        where = f"accent.txt:{no}"
        (accented,) = c
        plain = "".join(PLAIN.get(ch.upper(), ch) for ch in accented)
        keyed = "".join(ACCENT_KEYS.get(ch, ch) for ch in accented)
        if plain == accented:
            raise Fault(f"{where}: '{accented}' has no accented letter")
        r = Rec(120, where)
        r.put(0, 60, plain)
        r.put(60, 60, keyed)
        out.append(r.line())
    # Index 12 finds an accent by prefix: keep one record per plain name.
    names = [l[:60] for l in out]
    if len(set(names)) != len(names):
        raise Fault("accent.txt: a plain name appears twice")
    return out


def main():
    check = "--check" in sys.argv[1:]
    files = {
        "vqtabl.seq": table_lines(),
        "postal.dat": postal_lines(),
        "street_xref.dat": street_xref_lines(),
        "muni_xref.dat": muni_xref_lines(),
        "accent.dat": accent_lines(),
    }
    blobs = {k: b"".join(l + b"\n" for l in v) for k, v in files.items()}
    blobs["mail.p"] = MAIL_P.encode(ENC)
    stale = []
    for name, blob in blobs.items():
        path = os.path.join(OUT, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != blob:
                        stale.append(name)
            except FileNotFoundError:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(blob)
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    for name, lines in files.items():
        print(f"{name}: {len(lines)} records")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Fault as e:
        print(e, file=sys.stderr)
        sys.exit(1)
