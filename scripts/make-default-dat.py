#!/usr/bin/env python3
"""Writes resources/Default.dat, the template of every new item file.

The file is an INI file in CP932 with CR LF line ends, as the program reads
and writes item files. Run from anywhere: python3 scripts/make-default-dat.py
"""
import os
import sys

# Which item fields a category uses: maker, name, quantity and unit, price,
# URI, use count.
ALL = "1<>1<>1<>1<>1<>1"
NAME_ONLY = "0<>1<>0<>0<>0<>1"
SHOP = "0<>1<>0<>0<>1<>1"

# (category, column flags, [(sub-category, [(maker, name, quantity, unit)])])
CATALOG = [
    ("ショップ", SHOP, [
        ("ガソリンスタンド", []),
        ("カー用品店", []),
        ("ディーラー", []),
        ("その他", []),
    ]),
    ("Other", NAME_ONLY, [
        ("ガソリン", [("", "レギュラー", None, None), ("", "ハイオク", None, None), ("", "軽油", None, None)]),
    ]),
    ("整備ノート", NAME_ONLY, [
        ("点検", [("", "日常点検", None, None), ("", "12ヶ月点検", None, None)]),
        ("車検", [("", "継続車検", None, None)]),
        ("修理", [("", "板金修理", None, None)]),
        ("洗車", [("", "手洗い洗車", None, None), ("", "機械洗車", None, None)]),
        ("部品交換", [("", "オイル交換", None, None), ("", "タイヤ交換", None, None)]),
    ]),
    ("オイル", ALL, [
        ("エンジンオイル", [("純正", "エンジンオイル 0W-20", "4", "L"), ("純正", "エンジンオイル 5W-30", "4", "L")]),
        ("ミッションオイル", [("純正", "ATF", "4", "L")]),
        ("デフオイル", [("純正", "デフオイル 75W-90", "1", "L")]),
        ("パワステオイル", [("純正", "パワステフルード", "1", "L")]),
        ("ブレーキオイル", [("純正", "ブレーキフルード DOT4", "1", "L")]),
    ]),
    ("フィルター", ALL, [
        ("オイルフィルター", [("純正", "オイルフィルター", "1", "個")]),
        ("エアクリーナー", [("純正", "エアクリーナーエレメント", "1", "個")]),
    ]),
    ("ケミカル", ALL, [
        ("燃料添加剤", [("汎用", "ガソリン添加剤", "300", "ml")]),
        ("オイル添加剤", [("汎用", "エンジンオイル添加剤", "300", "ml")]),
        ("フラッシングオイル", [("汎用", "フラッシングオイル", "4", "L")]),
        ("クーラント", [("純正", "ロングライフクーラント", "2", "L")]),
        ("ウォッシャー液", [("汎用", "ウォッシャー液", "2", "L")]),
    ]),
    ("電装品", ALL, [
        ("バッテリー", [("純正", "バッテリー", "1", "個")]),
        ("スパークプラグ", [("純正", "スパークプラグ", "4", "個")]),
        ("バルブ", [("汎用", "ヘッドライトバルブ H4", "2", "個")]),
    ]),
    ("足回り", ALL, [
        ("タイヤ", [("汎用", "サマータイヤ", "4", "個"), ("汎用", "スタッドレスタイヤ", "4", "個")]),
        ("ブレーキパッド", [("純正", "フロントブレーキパッド", "1", "個")]),
    ]),
    ("消耗品", ALL, [
        ("ワイパー", [("汎用", "ワイパーブレード", "2", "個")]),
        ("タイミングベルト", [("純正", "タイミングベルト", "1", "個")]),
    ]),
]


def check(name):
    for bad in ("<>", "=", "[", "]", "\r", "\n"):
        if bad in name:
            sys.exit(f"name {name!r} holds {bad!r}")
    if not name.strip():
        sys.exit("blank name")


def item_value(flags, maker, name, quantity, unit):
    used = flags.split("<>")
    fields = [maker, name, f"{quantity} [{unit}]" if quantity is not None else "0 []", "0", "", "0"]
    return "<>".join(f if u == "1" else "" for f, u in zip(fields, used))


def main():
    seen = set()
    for category, _, subs in CATALOG:
        for name in [category] + [s for s, _ in subs]:
            check(name)
            if name.casefold() in seen:
                sys.exit(f"name {name!r} occurs twice")
            seen.add(name.casefold())

    lines = ["[Main]", "Version=1.00", "Category=" + "<>".join(c for c, _, _ in CATALOG), "", "[Category]"]
    lines += [f"{c}=" + "<>".join(s for s, _ in subs) for c, _, subs in CATALOG]
    lines += ["", "[Column]"]
    lines += [f"{c}={flags}" for c, flags, _ in CATALOG]
    for _, flags, subs in CATALOG:
        for sub, items in subs:
            if not items:
                continue
            lines += ["", f"[{sub}]"]
            for i, (maker, name, quantity, unit) in enumerate(items, 1):
                for part in (maker, name, unit or ""):
                    if part:
                        check(part)
                lines.append(f"Item{i}=" + item_value(flags, maker, name, quantity, unit))
    text = "\r\n".join(lines) + "\r\n"

    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Default.dat")
    with open(out, "wb") as f:
        f.write(text.encode("cp932"))


if __name__ == "__main__":
    main()
