#!/usr/bin/env python3
"""Writes the fixed-width files of a postal data directory source.

Reads the readable tables (postal.txt, street_xref.txt, muni_xref.txt,
accent.txt, reference.txt) and writes vqtabl.seq (78-byte table rows),
postal.dat (160), street_xref.dat (139), muni_xref.dat (71), accent.dat (120)
and mail.p. Every field is placed at its byte offset and blank-padded, so
every line has its record's length. Offsets and widths come from the engine's
record layout (src/qarn/record_layout.h), the text of mail.p from the postal
parameter file (src/store/postal_param.h). data/postal/README.md describes
the tables and the records.

By default it writes the bundled sample, data/tables/ into data/postal/; that
output is committed and the build never runs this script.

Usage: python3 data/gen_sample.py [--tables DIR] [--out DIR] [--check]
  --tables DIR  the readable tables (default data/tables)
  --out DIR     the folder to write (default data/postal; created if missing)
  --check       compare with the files in the output folder instead of
                writing them; fail when one differs
"""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
LAYOUT_H = os.path.join(SOURCE, "src", "qarn", "record_layout.h")
PARAM_H = os.path.join(SOURCE, "src", "store", "postal_param.h")
ENC = "latin-1"

MAIL_P_HEADER = "# Parameter file of the sample postal database.\n"


class Fault(Exception):
    pass


class Fields(dict):
    """The fields of one record: name -> (offset, width); "length"."""

    def __init__(self, path, record):
        super().__init__()
        self.where = f"{path}: {record}"

    def __missing__(self, name):
        raise Fault(f"{self.where} has no field '{name}'")


def read_layout(path=LAYOUT_H):
    """{record: {field: (offset, width), "length": n}} from the layout header."""
    layout, cur = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            m = re.fullmatch(r"namespace (\w+) \{", line)
            if m:
                cur = layout.setdefault(m.group(1), Fields(path, m.group(1)))
                continue
            if line.startswith("}  // namespace"):
                cur = None
                continue
            if cur is None:
                continue
            m = re.fullmatch(r"inline constexpr std::size_t length = (\d+);", line)
            if m:
                cur["length"] = int(m.group(1))
                continue
            m = re.fullmatch(r"inline constexpr Span (\w+)\{(\d+), (\d+)\};", line)
            if m:
                cur[m.group(1)] = (int(m.group(2)), int(m.group(3)))
    for record in ("postal", "civic", "served", "station", "muni_xref",
                   "street_xref", "accent", "table_row", "errmsg_row"):
        if record not in layout:
            raise Fault(f"{path}: no layout of '{record}'")
    return layout


def read_parameter_file(path=PARAM_H):
    """The text of the postal parameter file, as the header spells it."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"kPostalParameterFile =(.*?);", text, re.S)
    if not m:
        raise Fault(f"{path}: no kPostalParameterFile")
    out = []
    for lit in re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(1)):
        for esc in re.findall(r"\\(.)", lit):
            if esc != "n":
                raise Fault(f"{path}: escape '\\{esc}' not understood")
        out.append(lit.replace("\\n", "\n"))
    return "".join(out)


def rows(tables, name):
    """Yields (line number, cells) of a readable table, comments skipped."""
    path = os.path.join(tables, name)
    with open(path, encoding=ENC) as f:
        for no, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("# ") or line == "#":
                continue
            yield no, [c.strip() for c in line.split("|")]


class Rec:
    """One record of a layout being filled; fields are (offset, width)."""

    def __init__(self, fields, where):
        self.buf = bytearray(b" " * fields["length"])
        self.where = where

    def put(self, span, text):
        off, width = span
        data = text.encode(ENC)
        if len(data) > width:
            raise Fault(f"{self.where}: '{text}' is longer than {width}")
        self.buf[off:off + len(data)] = data

    def num(self, span, text):
        if text == "":
            return
        if not text.isdigit():
            raise Fault(f"{self.where}: '{text}' is not a number")
        self.put(span, text.zfill(span[1]))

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


def table_lines(layout, tables):
    row, err = layout["table_row"], layout["errmsg_row"]
    by_table = {t: [] for t in LOAD_ORDER}
    for no, c in rows(tables, "reference.txt"):
        where = f"reference.txt:{no}"
        t = c[0]
        if t not in TABLE_NAMES:
            raise Fault(f"{where}: unknown table '{t}'")
        r = Rec(row, where)
        r.put(row["table_name"], TABLE_NAMES[t])
        if t == "ERRMSG":
            n = int(c[1])
            if not 0 < n < 100:
                raise Fault(f"{where}: error number {n} outside 1-99")
            # A message slot shows the first 30 characters of the text, so
            # the whole text lives in the first half and the second half
            # stays blank.
            text = f"{n:03d} {c[2]}"
            if len(text) > err["message_head"][1]:
                raise Fault(f"{where}: '{text}' does not fit a 30-character slot")
            r.put(err["message_head"], text)
            r.num(err["error_number"], str(n))
        else:
            text, code, fa = c[1], c[2], c[3]
            fb = c[4] if len(c) > 4 else ""
            flag(code, {"E", "F", "B"}, where)
            if t == "DIRECT":
                r.put(row["direct_text"], text)
            elif t == "STREET":
                r.put(row["street_text"], text)
                r.num(row["street_row"], str(len(by_table[t])))
            else:
                r.put(row["entry_text"], text)
            r.put(row["entry_code"], code)
            r.put(row["field_a"], fa)
            r.put(row["field_b"], fb)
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


def postal_lines(layout, tables):
    p = layout["postal"]
    out = []
    for no, c in rows(tables, "postal.txt"):
        where = f"postal.txt:{no}"
        if len(c) != 20:
            raise Fault(f"{where}: {len(c)} columns, 20 expected")
        (rt, prov, community, muni, pc, name, typ, dirq, code, begin, end,
         low, high, serv, route, acc, macc, lvr, dinfo, uniq) = c
        r = Rec(p, where)
        flag(rt, {"1", "2", "3", "4", "5"}, where)
        r.put(p["record_type"], rt)
        r.put(p["address_type"], "1" if rt in "12" else "2")
        r.put(p["province_code"], prov)
        r.put(p["major_community"], community)
        r.put(p["municipality"], community if muni == "=" else muni)
        if len(pc) != 6:
            raise Fault(f"{where}: postal code '{pc}'")
        r.put(p["postal_code"], pc)
        r.put(p["municipality_accent"], flag(macc, {"", "A", "M", "B"}, where))
        r.put(p["lvr_flag"], flag(lvr, {"", "N", "A", "B", "C", "D", "E", "F", "X"}, where))
        r.put(p["delivery_info_flag"], flag(dinfo, {"", "Y", "N"}, where))
        r.put(p["unique_flag"], flag(uniq, {"", "Y", "N"}, where))
        flag(acc, {"", "Y", "N"}, where)
        if rt in "12":
            m = layout["civic" if rt == "1" else "served"]
            r.put(m["street_name"], name)
            r.put(m["street_type"], typ)
            r.put(m["street_direction"], dirq)
            r.put(m["number_code"], flag(code, {"1", "2", "3", "4"}, where))
            bn, bs = split_number(begin, where)
            en, es = split_number(end, where)
            r.num(m["end_number"], en)
            r.put(m["end_suffix"], es)
            r.num(m["begin_number"], bn)
            r.put(m["begin_suffix"], bs)
            if rt == "1":
                for span, v in ((m["begin_suite"], low), (m["end_suite"], high)):
                    if v.isdigit():
                        r.num(span, v)
                    else:
                        r.put(span, v)
                r.put(m["name_accent"], acc)
            else:
                r.num(m["begin_box"], low)
                r.num(m["end_box"], high)
                r.put(m["name_accent"], acc)
                r.put(m["service_type"], serv)
                r.num(m["route_number"], route)
        else:
            m = layout["station"]
            r.put(m["installation_area"], name)
            r.put(m["installation_type"], typ)
            r.put(m["installation_qualifier"], dirq)
            r.put(m["name_accent"], acc)
            if rt == "3":
                r.num(m["begin_box"], low)
                r.num(m["end_box"], high)
            elif rt == "4":
                r.put(m["service_type"], serv)
                r.num(m["route_number"], route)
        out.append(r.line())
    return out


def street_xref_lines(layout, tables):
    x = layout["street_xref"]
    out = []
    for no, c in rows(tables, "street_xref.txt"):
        where = f"street_xref.txt:{no}"
        prov, muni, oname, otype, odir, nname, ntype, ndir, nmuni = c
        r = Rec(x, where)
        r.put(x["xref_letter"], "S")
        r.put(x["province_code"], prov)
        r.put(x["municipality"], muni)
        r.put(x["old_street_name"], oname)
        r.put(x["old_street_type"], otype)
        r.put(x["old_street_direction"], odir)
        r.put(x["new_street_name"], nname)
        r.put(x["new_street_type"], ntype)
        r.put(x["new_street_direction"], ndir)
        r.put(x["new_municipality"], muni if nmuni == "=" else nmuni)
        out.append(r.line())
    return out


def muni_xref_lines(layout, tables):
    x = layout["muni_xref"]
    out = []
    for no, c in rows(tables, "muni_xref.txt"):
        where = f"muni_xref.txt:{no}"
        prov, alt, official, kind, fsa, oprov = c
        r = Rec(x, where)
        r.put(x["xref_letter"], "M")
        r.put(x["province_code"], prov)
        r.put(x["alternate_name"], alt)
        r.put(x["official_name"], official)
        r.put(x["name_kind"], flag(kind, {"1", "2"}, where))
        r.put(x["fsa"], fsa)
        r.put(x["official_province"], oprov)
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


def accent_lines(layout, tables):
    a = layout["accent"]
    out = []
    for no, c in rows(tables, "accent.txt"):
        where = f"accent.txt:{no}"
        (accented,) = c
        plain = "".join(PLAIN.get(ch.upper(), ch) for ch in accented)
        keyed = "".join(ACCENT_KEYS.get(ch, ch) for ch in accented)
        if plain == accented:
            raise Fault(f"{where}: '{accented}' has no accented letter")
        r = Rec(a, where)
        r.put(a["plain_name"], plain)
        r.put(a["accented_name"], keyed)
        out.append(r.line())
    # Index 12 finds an accent by prefix: keep one record per plain name.
    at, width = a["plain_name"]
    names = [l[at:at + width] for l in out]
    if len(set(names)) != len(names):
        raise Fault("accent.txt: a plain name appears twice")
    return out


def main():
    ap = argparse.ArgumentParser(description="Writes the fixed-width files of a postal data directory source.")
    ap.add_argument("--tables", default=os.path.join(HERE, "tables"), help="folder of the readable tables")
    ap.add_argument("--out", default=os.path.join(HERE, "postal"), help="folder to write")
    ap.add_argument("--check", action="store_true", help="compare with the output folder instead of writing")
    args = ap.parse_args()
    layout = read_layout()
    files = {
        "vqtabl.seq": table_lines(layout, args.tables),
        "postal.dat": postal_lines(layout, args.tables),
        "street_xref.dat": street_xref_lines(layout, args.tables),
        "muni_xref.dat": muni_xref_lines(layout, args.tables),
        "accent.dat": accent_lines(layout, args.tables),
    }
    blobs = {k: b"".join(l + b"\n" for l in v) for k, v in files.items()}
    blobs["mail.p"] = (MAIL_P_HEADER + read_parameter_file()).encode(ENC)
    stale = []
    if not args.check:
        os.makedirs(args.out, exist_ok=True)
    for name, blob in blobs.items():
        path = os.path.join(args.out, name)
        if args.check:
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
    except (Fault, OSError) as e:
        print(e, file=sys.stderr)
        sys.exit(1)
