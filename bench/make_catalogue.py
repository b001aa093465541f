# make_catalogue.py OUT.xlsx [ROWS] [--shared]: a vendor's catalogue of ROWS
# books (200,000 by default) in 14 columns with Chinese texts, written by
# openpyxl in write-only mode, as the catalogue benchmark reads it. openpyxl
# writes every text inline with each Chinese character as a character
# reference; --shared rewrites the sheet as Excel saves one: texts in the
# shared strings table, in UTF-8.
import html
import random
import re
import sys
import zipfile

import openpyxl

WORDS = ("中国 历史 文化 研究 现代 经济 管理 理论 实践 教程 计算机 网络 程序 设计 数据 分析 方法 基础 "
         "应用 技术 工程 科学 哲学 艺术 文学 小说 诗歌 散文 儿童 故事 世界 发展 社会 教育 心理 健康 "
         "医学 法律 政治 地理 旅游 音乐 美术 建筑 环境 生态 农业 工业 城市 乡村 传统 创新 未来").split()
SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈"
GIVEN = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华建国志红文辉力明德宝"
PUBLISHERS = ["人民文学出版社", "清华大学出版社", "机械工业出版社", "电子工业出版社", "商务印书馆", "中华书局",
              "北京大学出版社", "高等教育出版社", "科学出版社", "上海译文出版社", "译林出版社", "中信出版社"]
CLASSES = ["TP311", "TP393", "I247.5", "K209", "F123", "G40", "B82", "R19", "D90", "J212", "TU2", "X171"]
FORMATS = ["16开", "32开", "大32开", "B5", "A5"]


def isbn(rng):
    body = "9787" + "".join(str(rng.randrange(10)) for _ in range(8))
    check = (10 - sum(int(d) * (1 if i % 2 == 0 else 3) for i, d in enumerate(body)) % 10) % 10
    number = body + str(check)
    return int(number) if rng.random() < 0.3 else "%s-%s-%s-%s-%s" % (
        number[:3], number[3], number[4:7], number[7:12], number[12])


def share_strings(path):
    with zipfile.ZipFile(path) as z:
        parts = {name: z.read(name) for name in z.namelist()}
    strings, index = [], {}

    def shared(match):
        text = html.unescape(match.group(2))
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return '<c r="%s" t="s"><v>%d</v></c>' % (match.group(1), index[text])

    sheet = parts["xl/worksheets/sheet1.xml"].decode("ascii")
    parts["xl/worksheets/sheet1.xml"] = re.sub(r'<c r="([A-Z]+[0-9]+)" t="inlineStr"><is><t>([^<]*)</t></is></c>',
                                               shared, sheet).encode("utf-8")
    parts["xl/sharedStrings.xml"] = ('<?xml version="1.0" encoding="UTF-8"?>\n<sst xmlns="http://schemas.openxmlformats'
                                     '.org/spreadsheetml/2006/main" uniqueCount="%d">' % len(strings) + "".join(
                                         "<si><t>%s</t></si>" % html.escape(t, quote=False) for t in strings)
                                     + "</sst>").encode("utf-8")
    rels = parts["xl/_rels/workbook.xml.rels"].decode("utf-8")
    parts["xl/_rels/workbook.xml.rels"] = rels.replace("</Relationships>", (
        '<Relationship Id="rIdShared" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'sharedStrings" Target="sharedStrings.xml"/></Relationships>')).encode("utf-8")
    types = parts["[Content_Types].xml"].decode("utf-8")
    parts["[Content_Types].xml"] = types.replace("</Types>", (
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.'
        'spreadsheetml.sharedStrings+xml"/></Types>')).encode("utf-8")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def main():
    args = [a for a in sys.argv[1:] if a != "--shared"]
    if not args or args[0].startswith("-"):
        sys.exit("usage: make_catalogue.py OUT.xlsx [ROWS] [--shared]")
    out = args[0]
    rows = int(args[1]) if len(args) > 1 else 200000
    rng = random.Random(1)
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("征订目录")
    ws.append(["2024年征订目录，价格以出版社为准"])
    ws.append([])
    ws.append(["序号", "ISBN", "书名", "分卷册", "副题名", "丛书名", "责任者", "出版社", "出版日期", "定价",
               "中图分类号", "页数", "开本", "订数"])
    for i in range(rows):
        title = "".join(rng.choice(WORDS) for _ in range(rng.randint(2, 5)))
        author = rng.choice(SURNAMES) + "".join(rng.choice(GIVEN) for _ in range(rng.randint(1, 2)))
        ws.append([i + 1, isbn(rng), title, "第%d册" % rng.randint(1, 4) if rng.random() < 0.1 else None,
                   "".join(rng.choice(WORDS) for _ in range(3)) if rng.random() < 0.3 else None,
                   rng.choice(WORDS) + "丛书" if rng.random() < 0.2 else None, author + " 著",
                   rng.choice(PUBLISHERS), "%d-%02d" % (rng.randint(2000, 2024), rng.randint(1, 12)),
                   round(rng.uniform(9, 199), 1) if rng.random() < 0.5 else "CNY%.2f" % rng.uniform(9, 199),
                   rng.choice(CLASSES), rng.randint(80, 900), rng.choice(FORMATS), None])
    wb.save(out)
    if "--shared" in sys.argv:
        share_strings(out)


if __name__ == "__main__":
    main()
