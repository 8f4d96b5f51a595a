"""Writes the demo provisional-sum detail file data/措施文件/演示暂列金额明细.vxms:
a whole-grid file (UTF-8 JSON, format "gujia-grid" version 1) as the detail
window 暂列金额 saves it. Demo figures, no published data.

Run: python3 tools/demo_data/gen_details.py  (from the repository root)."""
import json
import os

# (variable, name, formula text, unit, quantity, unit price, remark)
DETAILS = [
    ("zl1", "工程量清单漏项及设计变更", "", "项", 1, 60000.00, "设计未明确部分"),
    ("zl2", "政策性调整及材料价格风险", "", "项", 1, 36000.00, "主要材料价格波动"),
    ("zl3", "现场签证及索赔", "", "项", 1, 24000.00, ""),
]

CAPTIONS = ["序号", "编号", "名称", "计算式", "单位", "数量", "单价", "金额", "备注", "id"]
FIELDS = ["", "bl", "mc", "gs1", "dw", "gcl", "dj", "je", "note", "id"]
WIDTHS = [500, 1000, 2600, 1600, 700, 900, 1000, 1100, 1800, None]


def number(v):
    text = ("%.2f" % v).rstrip("0").rstrip(".")
    return text


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    target = os.path.join(root, "data", "措施文件", "演示暂列金额明细.vxms")
    rows = [{"cells": CAPTIONS}, {"cells": FIELDS, "hidden": True}]
    for i, (bl, mc, gs1, dw, gcl, dj, note) in enumerate(DETAILS, start=1):
        rows.append({"cells": [str(i), bl, mc, gs1, dw, number(gcl), number(dj), number(gcl * dj), note, str(i)]})
    columns = []
    for w in WIDTHS:
        columns.append({"hidden": True} if w is None else {"width": w})
    lines = ["{", ' "format": "gujia-grid",', ' "version": 1,',
             ' "rowCount": %d, "colCount": %d, "fixedRows": 2, "fixedCols": 1,' % (len(rows), len(CAPTIONS)),
             ' "outlineBar": false, "outlineCol": 0,',
             ' "columns": ' + json.dumps(columns, ensure_ascii=False, separators=(",", ":")) + ",",
             ' "rows": [']
    lines.append(",\n".join("  " + json.dumps(r, ensure_ascii=False, separators=(",", ":")) for r in rows))
    lines.append(" ]")
    lines.append("}")
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
