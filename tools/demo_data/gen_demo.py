#!/usr/bin/env python3
"""Generates the demo region's library data as SQL scripts under data/.

    python3 tools/demo_data/gen_demo.py [DATA_DIR]

Writes the region file gdsd.sys, the quota library 演示建筑装饰定额.dde, the
bill rule library 演示工程量清单.qdk, the main-material library 演示主材库.zck
the equipment library 演示设备库.bwsbk, the material catalogue
演示材料目录.bwclk, the project list 演示建筑工程目录.dl and the graphic formula
library 澄枫公式.gsk and the demo price files of 价格文件. The build turns every NAME.d
folder into the database NAME. Run it again after changing the data here;
the scripts it writes are the reviewed, committed form.
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_bill  # noqa: E402
import gen_formulas  # noqa: E402
import gen_others  # noqa: E402
import gen_prices  # noqa: E402
import gen_quota  # noqa: E402
import quota_items  # noqa: E402


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
    root = os.path.normpath(root)
    gen_quota.write(root)
    gen_bill.write(root, {code for _, code, *_ in quota_items.ITEMS})
    gen_others.write_zck(root)
    gen_others.write_bwsbk(root)
    gen_others.write_bwclk(root)
    gen_others.write_projectlist(root)
    gen_others.write_region(root)
    gen_formulas.write(root)
    gen_prices.write(root)


if __name__ == "__main__":
    main()
