"""Report templates of the survey and design fee calculator (勘察及设计费计算):
what it keeps in the project's settings rows (复杂程度, 附加系数, 设计数据,
机组容量), printed by the report sheets that a title containing 赋值表 or
勘察系数表 chooses.

No query can read those rows as lines: each template's query gives its
columns and no record, and the sheet writes every line by position (the
complexity factors, or the chosen coefficients, then the calculation block
with its formulas and their values). Only the power templates carry them.
Loaded by gen_reports.py.
"""
from gen_reports import column, template

# Column 3 of the complexity sheet holds a factor's grade (I … V) on the
# factor lines and a base price in the block below them: a text column.
COMPLEXITY_COLUMNS = [column("因素分类", 3.0), column("影响因素", 6.4, title="影响因素/计算式"),
                      column("复杂程度", 3.2, align="right", title="复杂程度/金额(元)"),
                      column("分值", 1.6, align="right")]
# Column 3 of the coefficient sheet holds a coefficient or an amount: a
# number either way. The three marks are the calculator's ticks (1 ticked).
SURVEY_COLUMNS = [column("工作内容", 7.0, title="附加调整内容/计算项目"), column("计算式", 8.0),
                  column("系数", 3.0, "float", "0.00##", title="系数/金额(元)"),
                  column("初步设计", 1.8, align="center"), column("施工图设计", 1.8, align="center"),
                  column("单独计算", 1.8, align="center")]


def noline(cols):
    """The columns as a query over the settings rows that returns none."""
    return ("select " + ",".join("nr as " + c["name"] for c, _ in cols) +
            " from xtxx where mc='勘察设计费报表' and 1=0")


TEMPLATES = {
    "勘察设计复杂程度赋值表": template("工程勘察复杂程度赋值表", noline(COMPLEXITY_COLUMNS), COMPLEXITY_COLUMNS),
    "勘察系数表": template("工程勘察系数表", noline(SURVEY_COLUMNS), SURVEY_COLUMNS, landscape=True),
}

# In the power budgets' folder of special reports (5, "02").
CATALOGUE = [
    (5, "0204", 1, "工程勘察复杂程度赋值表", "勘察设计复杂程度赋值表", None),
    (5, "0205", 1, "工程勘察系数表", "勘察系数表", None),
]
POWER_ONLY = ["工程勘察复杂程度赋值表", "工程勘察系数表"]
