"""Helpers shared by the demo-data generators: SQL text and money rounding."""
from decimal import Decimal, ROUND_HALF_UP
import os

DEMO_NOTE = "演示数据：内容合理、前后一致，但不是任何地区正式发布的数据，金额不作计价依据。"


def dec(value):
    """The decimal value of a number as written (0.1 is one tenth)."""
    return value if isinstance(value, Decimal) else Decimal(repr(value))


def money(value):
    """Rounds to the cent, halves away from zero, on the decimal value."""
    return float(dec(value).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP))


def amount(quantity, price):
    """quantity × price, exact in decimal, so that sums round the way the
    program rounds them (on the decimal value, not on a binary double)."""
    return dec(quantity) * dec(price)


def q(value):
    """An SQL literal."""
    if value is None:
        return "NULL"
    if isinstance(value, bool):
        return "-1" if value else "0"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        text = repr(value)
        return text[:-2] if text.endswith(".0") else text
    return "'" + str(value).replace("'", "''") + "'"


# Declared types as the program's database layer writes them.
TYPES = {
    "auto": "INTEGER PRIMARY KEY AUTOINCREMENT",
    "long": "Long Integer",
    "int": "Short Integer",
    "double": "Double",
    "yesno": "YesNo Integer",
    "memo": "Memo Text COLLATE NOCASE",
}


def coltype(kind):
    if kind.startswith("text"):
        size = kind[4:] or "255"
        return "Text(%s) COLLATE NOCASE" % size
    return TYPES[kind]


def create(name, columns):
    cols = ", ".join('"%s" %s' % (c, coltype(k)) for c, k in columns)
    return 'CREATE TABLE "%s" (%s);' % (name, cols)


def insert(name, columns, row):
    return 'INSERT INTO "%s" (%s) VALUES (%s);' % (
        name, ", ".join('"%s"' % c for c in columns), ", ".join(q(v) for v in row))


class Script:
    """Collects the statements of one script file."""

    def __init__(self, header):
        self.lines = ["-- " + line for line in header.splitlines()]

    def table(self, name, columns):
        self.lines.append(create(name, columns))

    def rows(self, name, columns, rows):
        names = [c for c, _ in columns] if columns and isinstance(columns[0], tuple) else columns
        for row in rows:
            self.lines.append(insert(name, names, row))

    def add(self, line):
        self.lines.append(line)

    def write(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(self.lines) + "\n")


PRICE_NOTE = ("价格均为除税价（不含增值税可抵扣进项税额），按增值税一般计税方法在费用汇总中"
              "计取税金9%。")


def about_table(script, title, prices=False):
    cols = [("mc", "text50"), ("nr", "memo")]
    script.table("about", cols)
    rows = [("名称", title), ("说明", DEMO_NOTE)]
    if prices:
        rows.append(("价格", PRICE_NOTE))
    rows.append(("生成", "tools/demo_data 生成，请勿手工修改"))
    script.rows("about", cols, rows)
