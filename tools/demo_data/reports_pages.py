"""Information-page reports: the cover and the notes of the project, printed
from the project's pages (gcxxtree) rather than from records.

The record engine reads the page row of the query (its stored text, else its
page file in 用户报表), fills the fields "<#name#>" from the report's
parameters and puts the page into the report's rich-text box RichTextBox1;
the box's own text is the page printed when the project has no such row.
Loaded by gen_reports.py.
"""
from gen_reports import FOOTER_NOTE, band, box, font

WIDTH = 17.5  # A4 portrait within margins of 20 and 15 mm


def page(title, query, fallback):
    richtext = box("RichTextBox1", 0, 0, WIDTH, 24.0, "")
    richtext["kind"] = "richtext"
    richtext["text"] = fallback
    richtext["valign"] = "top"
    return {
        "format": "gujia-report", "version": 1, "title": title,
        "page": {"size": "A4", "orientation": "portrait",
                 "margins": {"left": 20, "top": 15, "right": 15, "bottom": 15}},
        "query": query,
        "fields": [{"name": "nr", "kind": "text"}, {"name": "path", "kind": "text"}],
        # YSMC: the name of the works the unit belongs to, which the report's
        # parameters fill only when the template declares it.
        "parameters": [{"name": "项目名称", "type": "text", "default": ""}, {"name": "编页", "type": "text", "default": ""},
                       {"name": "YSMC", "type": "text", "default": ""}],
        "properties": {},
        "reportheader": band(24.2, [richtext]),
        "pageheader": band(0, []),
        "pagefooter": band(0.8, [box("说明", 0, 0.1, 3, 0.6, FOOTER_NOTE, 8, align="right", dock="right")]),
        "groups": [],
        "detail": {"columns": [], "titlecells": [], "titleheight": 0.7, "rowheight": 0.6, "font": font(9),
                   "titlefont": font(9, True), "lineweight": 1, "fillblank": False},
        "reportfooters": [],
    }


COVER = ('<html><body><p align="center" style="font-size:22pt"><b>&lt;#ysmc#&gt;</b></p>'
         '<p align="center">工程造价：&lt;#zzj#&gt; 元</p>'
         '<p align="center">编制单位：&lt;#BZDW#&gt;</p></body></html>')

TEMPLATES = {
    "封面": page("封面", "select nr,path from gcxxtree where syid='01'", COVER),
}

CATALOGUE = []
for cls in (2, 4):
    CATALOGUE += [
        (cls, "05", 2, "报表封面", None, None),
        (cls, "0501", 1, "封面", "封面", None),
    ]
