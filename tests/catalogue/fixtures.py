# Writes the catalogue fixtures into a folder: workbooks with openpyxl and
# xlwt, text files, MARC records through yaz-marcdump, and broken or hostile
# files. Each case's expected output comes from reading the written file
# back with openpyxl, xlrd or the csv module (see reference.py), or is the
# message the load must fail with.
import codecs
import csv
import datetime
import io
import os
import shutil
import struct
import subprocess
import zipfile

import olefile
import openpyxl
import xlrd
import xlwt

from reference import Expected

NOTE = "说明：本目录价格如有变动，以出版社最新定价为准。"

# Rows of a real-shaped catalogue: ISBN in every form, prices in every form.
BOOKS = [
    ["978-7-111-54493-7", "计算机网络", None, "第7版", "谢希仁", "电子工业出版社", "2021-06", "CNY45.00", "TP393"],
    [9787302517597, "数据结构", "上册", "C语言版", "严蔚敏 等", "清华大学出版社", "2020", 35.8, "TP311.12"],
    ["'9787020002207", "红楼梦", "第2卷", None, "曹雪芹", "人民文学出版社", "1996.12", "￥59.70", "I242.4"],
    ["ISBN 978-7-5442-9116-0", "百年孤独", None, None, "加西亚·马尔克斯", "南海出版公司", "2017-08", "39.50元", "I775.45"],
    ["ＩＳＢＮ：９７８７５３２７７６７７１", "活着", None, None, "余华", "作家出版社", "2012", "19.8", "I247.57"],
    ["7111544935", "十位书号", None, None, "某人", "机械工业出版社", "2015", 28, "TP3"],
    [7532776771, "十位数字", None, None, "某人", "上海文艺出版社", "2014", "28", "I2"],
    ["ISBN:9787544291170", "带换行\n的题名", None, "副题名里有^^分隔符", "作者😀", "出版社", "2019", "CNY 1,250.00", ""],
    ["978 7 5086 4738 6", "重复书号一", None, None, "甲", "中信出版社", "2014", None, "F"],
    ["9787508647386", "重复书号二", None, None, "乙", "中信出版社", "2014", "", "F"],
    ["97871115", "书号太短", None, None, "丙", "出版社", "2010", "10", ""],
    ["", "没有书号", None, None, "丁", "出版社", "2010", "10", ""],
    ["9787111111111", "", None, None, "没有题名", "出版社", "2010", "10", ""],
    [None, None, None, None, None, None, None, None, None],
    ["9787111222225", "  前后空白  ", None, None, "\t戊\t", "出版社", "2011", " 12.5 ", "TP"],
]

CHINESE_HEADINGS = ["ISBN（010#a）", "题名(200#a)", "分卷册", "副题名", "责任者", "出版社", "出版日期", "价格[010$d]",
                    "中图分类号"]
ENGLISH_HEADINGS = ["ISBN", "Title", "Volume", "Subtitle", "Author", "Publisher", "Date", "Price", "Class"]


def read_back_xlsx(path, fmt="xlsx", columns=None):
    expected = Expected(fmt)
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        rows = []
        for row in ws.iter_rows():
            if all(c.value is None for c in row):
                continue
            rows.append((row[0].row, [shown_xlsx(c) for c in row]))
        expected.add_table(rows, lambda n, name=ws.title: "%s 第%d行" % (name, n), ws.title, columns)
    return expected


def shown_xlsx(cell):
    if isinstance(cell.value, datetime.datetime):
        shown = {"yyyy-mm-dd": "%Y-%m-%d", "yyyy.mm": "%Y.%m", "yyyy/m/d": "%Y/%-m/%-d"}
        if cell.number_format in shown:
            return cell.value.strftime(shown[cell.number_format])
        if cell.number_format == 'yyyy"年"m"月"':
            return "%d年%d月" % (cell.value.year, cell.value.month)
        raise ValueError("no shown form for " + cell.number_format)
    return cell.value


def write_catalogue_xlsx(path):
    wb = openpyxl.Workbook()
    cover = wb.active
    cover.title = "封面"
    cover.append(["2024 年春季征订目录"])
    cover.append(["联系人：张三  电话：010-12345678"])

    ws = wb.create_sheet("征订目录")
    ws.append([NOTE])
    ws.merge_cells("A1:I1")
    ws.append(["请在订数一栏填写数量"])
    ws.append([])
    ws.append(CHINESE_HEADINGS + ["订数"])
    for book in BOOKS:
        ws.append(book)
    # Dates as date cells, shown by their formats.
    for fmt, day in (("yyyy-mm-dd", datetime.datetime(2023, 5, 17)), ("yyyy.mm", datetime.datetime(2022, 11, 1)),
                     ('yyyy"年"m"月"', datetime.datetime(2021, 3, 9)), ("yyyy/m/d", datetime.datetime(2020, 1, 2))):
        ws.append(["9787100%06d" % (ws.max_row * 7 % 1000000), "日期格式 " + fmt, None, None, "作者", "出版社", day, 20,
                   "K"])
        ws.cell(row=ws.max_row, column=7).number_format = fmt
    # A title merged across the volume and subtitle columns.
    ws.append(["9787100000001", "合并单元格的题名", None, None, "作者", "出版社", "2018", "30.00", "Z"])
    ws.merge_cells(start_row=ws.max_row, start_column=2, end_row=ws.max_row, end_column=4)

    english = wb.create_sheet("English")
    english.append(ENGLISH_HEADINGS)
    english.append(["9780262033848", "Introduction to Algorithms", None, None, "Cormen", "MIT Press", "2009",
                    "USD 99.00", "QA76.6"])
    wb.save(path)


# A workbook written by hand: inline strings, a phonetic run, rows without
# r=, cells with gaps and without r=, a prefixed namespace, booleans.
SHEET_XML = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<x:sheetData>
<x:row><x:c t="inlineStr"><x:is><x:t>书号</x:t></x:is></x:c><x:c t="inlineStr"><x:is><x:t>书名</x:t></x:is></x:c>
<x:c t="inlineStr"><x:is><x:t>定价</x:t></x:is></x:c><x:c t="inlineStr"><x:is><x:t>作者</x:t></x:is></x:c></x:row>
<x:row><x:c t="s"><x:v>0</x:v></x:c><x:c t="s"><x:v>1</x:v></x:c><x:c><x:v>19.8</x:v></x:c><x:c t="b"><x:v>1</x:v></x:c></x:row>
<x:row r="5"><x:c r="A5"><x:v>9787111544937</x:v></x:c><x:c r="B5" t="inlineStr"><x:is><x:r><x:t>分</x:t></x:r><x:r><x:t xml:space="preserve">段 </x:t></x:r><x:r><x:t>题名</x:t></x:r></x:is></x:c><x:c r="D5" t="str"><x:v>公式作者</x:v></x:c></x:row>
<x:row r="6"><x:c r="B6" t="inlineStr"><x:is><x:t>缺书号</x:t></x:is></x:c></x:row>
<x:row r="7"/>
</x:sheetData>
</x:worksheet>"""

STRINGS_XML = """<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">
<si><t>978-7-302-51759-7</t></si>
<si><r><t>日本語</t></r><rPh sb="0" eb="3"><t>ニホンゴ</t></rPh></si>
</sst>"""


def workbook_parts(sheet_xml, strings_xml=None):
    ns = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    parts = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                               'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-'
                               'package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
                               '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-'
                               'officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/'
                               'sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.'
                               'worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.'
                               'openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>',
        "_rels/.rels": '<?xml version="1.0"?><Relationships %s><Relationship Id="rId1" Type="%s/officeDocument" '
                       'Target="xl/workbook.xml"/></Relationships>' % (ns, rel),
        "xl/workbook.xml": '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/'
                           '2006/main" xmlns:r="%s"><sheets><sheet name="手写" sheetId="1" r:id="rId1"/></sheets>'
                           '</workbook>' % rel,
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships %s><Relationship Id="rId1" '
                                      'Type="%s/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" '
                                      'Type="%s/sharedStrings" Target="/xl/sharedStrings.xml"/></Relationships>'
                                      % (ns, rel, rel),
        "xl/worksheets/sheet1.xml": sheet_xml,
    }
    if strings_xml is not None:
        parts["xl/sharedStrings.xml"] = strings_xml
    return parts


def write_zip(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def write_bomb(path, gib):
    """A workbook whose sheet unpacks to `gib` GiB of blanks."""
    parts = workbook_parts("")
    del parts["xl/worksheets/sheet1.xml"]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, text in parts.items():
            z.writestr(name, text)
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as sheet:
            sheet.write(b'<?xml version="1.0"?><worksheet><sheetData>')
            block = b" " * (1 << 24)
            for _ in range(gib * 64):
                sheet.write(block)
            sheet.write(b"</sheetData></worksheet>")


def write_xls(path):
    book = xlwt.Workbook(encoding="utf-8")
    cover = book.add_sheet("说明")
    cover.write(0, 0, NOTE)
    sheet = book.add_sheet("目录")
    sheet.write_merge(0, 0, 0, 8, NOTE)
    for c, h in enumerate(CHINESE_HEADINGS):
        sheet.write(2, c, h)
    date = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    for r, book_row in enumerate(BOOKS, start=3):
        for c, v in enumerate(book_row):
            if v is not None:
                sheet.write(r, c, v)
    r = 3 + len(BOOKS)
    sheet.write(r, 0, "9787100123456")
    sheet.write_merge(r, r, 1, 3, "合并单元格的题名")
    sheet.write(r, 6, datetime.date(2023, 5, 17), date)
    book.save(path)


def read_back_xls(path, columns=None):
    expected = Expected("xls")
    book = xlrd.open_workbook(path, formatting_info=True)
    for sheet in book.sheets():
        rows = []
        for r in range(sheet.nrows):
            values = []
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_DATE:
                    y, m, d = xlrd.xldate_as_tuple(cell.value, book.datemode)[:3]
                    values.append("%04d-%02d-%02d" % (y, m, d))
                elif cell.ctype == xlrd.XL_CELL_EMPTY:
                    values.append(None)
                else:
                    values.append(cell.value)
            rows.append((r + 1, values))
        expected.add_table(rows, lambda n, name=sheet.name: "%s 第%d行" % (name, n), sheet.name, columns)
    return expected


def text_rows():
    rows = [[NOTE], ["序号", "书号", "书名", "著者", "出版者", "出版年", "单价", "分类号", "内容简介"]]
    for i, b in enumerate(BOOKS[:12]):
        rows.append([str(i + 1), "" if b[0] is None else str(b[0]), b[1] or "", b[4] or "", b[5] or "", b[6] or "",
                     "" if b[7] is None else str(b[7]), b[8] or "", "含分隔符,;\t和\"引号\"的简介"])
    return rows


def write_text(path, encoding, delimiter, bom=b"", line_end="\r\n"):
    buffer = io.StringIO()
    csv.writer(buffer, delimiter=delimiter, lineterminator=line_end, quoting=csv.QUOTE_MINIMAL).writerows(text_rows())
    with open(path, "wb") as f:
        f.write(bom + buffer.getvalue().encode(encoding, errors="replace"))


def _as_code_page_936(error):
    """Python's cp936 with errors="replace", but for 0xFF: the program reads
    code page 936 as Windows has it, where 0xFF is a character of its own
    (U+F8F5, written back as 0xFF), not a byte that starts none. Any other
    byte that starts no character is one U+FFFD, the next byte read again."""
    if isinstance(error, UnicodeDecodeError) and error.object[error.start] == 0xFF:
        return "\uf8f5", error.start + 1
    return "\ufffd", error.start + 1


codecs.register_error("code_page_936", _as_code_page_936)


def read_back_text(path, encoding, delimiter, errors="strict", columns=None):
    with open(path, "rb") as f:
        text = f.read().decode(encoding, errors=errors)
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter))
    expected = Expected("csv")
    expected.add_table([(i + 1, r) for i, r in enumerate(rows)], lambda n: "第%d行" % n, "", columns)
    return expected


def write_encrypted_package(path):
    """An OLE compound file holding the two streams of an encrypted workbook."""
    sector = 512
    streams = [("EncryptionInfo", b"\x04\x00\x04\x00" + b"\0" * 5000), ("EncryptedPackage", b"\x10" * 6000)]
    data, starts = b"", []
    for _, content in streams:
        starts.append(len(data) // sector)
        data += content + b"\0" * (-len(content) % sector)
    data_sectors = len(data) // sector
    directory_sector = data_sectors
    fat_sector = data_sectors + 1
    fat = []
    for (_, content), start in zip(streams, starts):
        n = (len(content) + sector - 1) // sector
        fat += [start + i + 1 for i in range(n - 1)] + [0xFFFFFFFE]
    fat += [0xFFFFFFFE, 0xFFFFFFFD]
    fat += [0xFFFFFFFF] * (sector // 4 - len(fat))

    def entry(name, kind, start, size, child=0xFFFFFFFF, right=0xFFFFFFFF):
        encoded = (name + "\0").encode("utf-16-le")
        return (encoded.ljust(64, b"\0") + struct.pack("<HBBIII", len(encoded), kind, 1, 0xFFFFFFFF, right, child)
                + b"\0" * 16 + b"\0" * 4 + b"\0" * 16 + struct.pack("<IQ", start, size))

    directory = (entry("Root Entry", 5, 0xFFFFFFFE, 0, child=1)
                 + entry(streams[0][0], 2, starts[0], len(streams[0][1]), right=2)
                 + entry(streams[1][0], 2, starts[1], len(streams[1][1]))
                 + b"\0" * 128)
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16 + struct.pack("<HHHH", 0x3E, 3, 0xFFFE, 9)
              + struct.pack("<H", 6) + b"\0" * 6 + struct.pack("<IIIIIIIII", 0, 1, directory_sector, 0, 4096,
                                                              0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
              + struct.pack("<I", fat_sector) + b"\xff" * (4 * 108))
    with open(path, "wb") as f:
        f.write(header + data + directory + struct.pack("<%dI" % len(fat), *fat))


MARC21 = [
    {"isbn": "9787111544937", "title": "计算机网络", "volume": "第2卷", "subtitle": "原理与实践", "author": "谢希仁",
     "publisher": "电子工业出版社", "date": "2021", "price": "CNY45.00", "class": "TP393"},
    {"isbn": "0262033844", "title": "Introduction to algorithms", "volume": "", "subtitle": "", "author": "Cormen",
     "publisher": "MIT Press", "date": "2009", "price": "$99.00", "class": "QA76.6"},
]
UNIMARC = [
    {"isbn": "978-7-02-000220-7", "title": "红楼梦", "volume": "", "subtitle": "", "author": "曹雪芹",
     "publisher": "人民文学出版社", "date": "1996", "price": "CNY59.70", "class": "I242.4"},
    {"isbn": "", "title": "无书号的记录", "volume": "", "subtitle": "", "author": "某人", "publisher": "某社",
     "date": "2000", "price": "", "class": "Z"},
]


def subfields(pairs):
    return "".join('<subfield code="%s">%s</subfield>' % (c, v) for c, v in pairs if v)


def marcxml(records, unimarc):
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<collection xmlns="http://www.loc.gov/MARC21/slim">']
    for r in records:
        out.append("<record><leader>00000nam a2200000 a 4500</leader>" if not unimarc else
                   "<record><leader>00000nam0 2200000   450 </leader>")
        if unimarc:
            fields = [("010", [("a", r["isbn"]), ("d", r["price"])]),
                      ("200", [("a", r["title"]), ("e", r["subtitle"]), ("f", r["author"])]),
                      ("210", [("a", "北京"), ("c", r["publisher"]), ("d", r["date"])]),
                      ("690", [("a", r["class"])])]
        else:
            fields = [("020", [("a", r["isbn"]), ("c", r["price"])]), ("084", [("a", r["class"])]),
                      ("245", [("a", r["title"]), ("n", r["volume"]), ("b", r["subtitle"]), ("c", r["author"])]),
                      ("260", [("a", "Beijing"), ("b", r["publisher"]), ("c", r["date"])])]
        for tag, pairs in fields:
            if any(v for _, v in pairs):
                out.append('<datafield tag="%s" ind1=" " ind2=" ">%s</datafield>' % (tag, subfields(pairs)))
        out.append("</record>")
    out.append("</collection>\n")
    return "\n".join(out)


def expected_marc(records, fmt):
    expected = Expected(fmt)
    for i, r in enumerate(records, start=1):
        fields = dict(r)
        fields["isbn"] = r["isbn"]
        expected.add("第%d条记录" % i, fields)
    return expected


def write_holdings(path):
    lines = ["THIS IS BIANMA DATA",
             "9787111544937^^计算机网络^^第7版^^谢希仁^^电子工业出版社^^2021^^45^^3",
             "9787302517597^^数据结构^^^^严蔚敏^^清华大学出版社^^2020^^35.8^^1",
             "12345^^书号不对^^^^某人^^某社^^2000^^10^^1"]
    with open(path, "wb") as f:
        f.write("\r\n".join(lines).encode("cp936") + b"\r\n")
    expected = Expected("holdings")
    for n, line in enumerate(lines[1:], start=2):
        f = line.split("^^")
        expected.add("第%d行" % n, {"isbn": f[0], "title": f[1], "subtitle": f[2], "author": f[3], "publisher": f[4],
                                    "date": f[5], "price": f[6]})
    return expected


# Price texts that are a price, and ones whose number is not sure to be it.
PRICES = ["19,80", "19，80", "CNY 1,250.00", "￥19.80元", ".5", "99999.99", "-5", "CNY -5", "1e308", "1e11", "0x10",
          "100000", "1.250,00", "19,8000", "CNY"]


def write_prices(path):
    rows = [["ISBN", "书名", "定价"]] + [["9787111544937", "定价 %d" % i, v] for i, v in enumerate(PRICES)]
    with open(path, "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(rows)


# Headings as vendors write them, and the fields they are (by column): the
# ISBN column holds the vendor's own codes, the barcode the book numbers;
# one number twice at two prices; series, place and net price not taken.
VENDOR_HEADINGS = ["序号", "ISBN", "条码", "书名/题名", "丛书名", "副题名", "作者", "出版社", "出版地", "出版时间", "定价/元",
                   "实洋", "折扣"]
VENDOR_COLUMNS = {"isbn": 2, "title": 3, "subtitle": 5, "author": 6, "publisher": 7, "date": 9, "price": 10}
VENDOR_BOOKS = [
    [1, "HX-0001", 9787111544937, "计算机网络", "高等学校教材", "第7版", "谢希仁", "电子工业出版社", "北京", "2021-06", 45, 31.5,
     0.7],
    [2, "HX-0002", 9787111544937, "计算机网络（精装）", "高等学校教材", None, "谢希仁", "电子工业出版社", "北京", "2021-06", 49,
     34.3, 0.7],
    [3, "HX-0003", "978-7-302-51759-7", "数据结构", None, "C语言版", "严蔚敏", "清华大学出版社", "北京", "2020", "35.80元", 25.06,
     0.7],
    [4, "HX-0004", None, "无书号的书", None, None, "某人", "某出版社", "上海", "2019", 20, 14, 0.7],
    [5, None, 9787020002207, "红楼梦", "中国古典文学读本丛书", None, "曹雪芹", "人民文学出版社", "北京", "1996.12", "59.70", 41.79,
     0.7],
]


def write_vendor_xlsx(path):
    wb = openpyxl.Workbook()
    wb.active.title = "征订"
    wb.active.append(VENDOR_HEADINGS)
    for book in VENDOR_BOOKS:
        wb.active.append(book)
    wb.save(path)


def write_vendor_xls(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("征订")
    for r, row in enumerate([VENDOR_HEADINGS] + VENDOR_BOOKS):
        for c, v in enumerate(row):
            if v is not None:
                sheet.write(r, c, v)
    book.save(path)


# A list as Excel saves it as CSV (GBK) when its book numbers are numbers:
# "9.78711E+12", the digits gone; one typed as text before saving.
EXCEL_CSV = [["书号/ISBN", "书名", "作者", "定价（元）"],
             ["9.78711E+12", "计算机网络", "谢希仁", "45"],
             ["9.7873E+12", "数据结构", "严蔚敏", "35.8"],
             ["9787020002207", "红楼梦", "曹雪芹", "59.7"]]
# A price column whose cells give no price.
UNPRICED_CSV = [["ISBN", "书名", "单价/元"], ["9787111544937", "书一", "待定"], ["9787302517597", "书二", ""]]


def write_rows(path, rows, encoding):
    with open(path, "w", encoding=encoding, newline="") as f:
        csv.writer(f, lineterminator="\r\n").writerows(rows)


def xls_with_garbage_workbook(path):
    """An .xls whose Workbook stream begins with garbage."""
    write_xls(path)
    with olefile.OleFileIO(path) as ole:
        entry = next(e for e in ole.direntries if e and e.name == "Workbook")
        start, sector = entry.isectStart, ole.sectorsize
    with open(path, "r+b") as f:
        f.seek((start + 1) * sector)
        f.write(bytes((i * 37 + 11) % 256 for i in range(sector)))


def xls_with_dimensions(path, rows):
    """An .xls whose sheets claim `rows` rows in their DIMENSIONS records."""
    write_xls(path)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = data.find(b"\x00\x02\x0e\x00")
    while at >= 0:
        data[at + 4:at + 18] = struct.pack("<IIHHH", 0, rows, 0, 256, 0)
        at = data.find(b"\x00\x02\x0e\x00", at + 1)
    with open(path, "wb") as f:
        f.write(bytes(data))


def write_marc(folder, name, records, unimarc=False):
    """The records as MARCXML and as ISO 2709 (through yaz-marcdump); the ISO 2709 bytes split into records."""
    xml, mrc = os.path.join(folder, name + ".xml"), os.path.join(folder, name + ".mrc")
    with open(xml, "w", encoding="utf-8") as f:
        f.write(marcxml(records, unimarc))
    with open(mrc, "wb") as f:
        subprocess.run(["yaz-marcdump", "-i", "marcxml", "-o", "marc", xml], stdout=f, check=True)
    with open(mrc, "rb") as f:
        return [r + b"\x1d" for r in f.read().split(b"\x1d")[:-1]]


def workbook_of_sheets(path, sheet_xml, count):
    """A workbook that lists `count` sheets, all of them the one part."""
    parts = workbook_parts(sheet_xml)
    sheets = "".join('<sheet name="S%d" sheetId="%d" r:id="rId1"/>' % (i, i + 1) for i in range(count))
    parts["xl/workbook.xml"] = parts["xl/workbook.xml"].replace(
        '<sheet name="手写" sheetId="1" r:id="rId1"/>', sheets)
    write_zip(path, parts)


def inline_row(number, texts):
    return '<row r="%d">%s</row>' % (number, "".join('<c t="inlineStr"><is><t>%s</t></is></c>' % t for t in texts))


NOT_A_CATALOGUE = "不是征订目录"
ENCRYPTED = "工作簿已加密"
BROKEN = "文件已损坏或不完整"
TOO_LARGE = "文件太大"


def build(folder, groups):
    """Writes the fixtures of `groups` into `folder`; returns [(group, name, path, expected lines or error)]."""
    cases = []

    def case(group, name, path, outcome):
        cases.append((group, name, path, outcome))

    def p(name):
        return os.path.join(folder, name)

    if "xlsx" in groups:
        write_catalogue_xlsx(p("catalogue.xlsx"))
        case("xlsx", "real-shaped workbook", p("catalogue.xlsx"), read_back_xlsx(p("catalogue.xlsx")).output())
        write_zip(p("handwritten.xlsx"), workbook_parts(SHEET_XML, STRINGS_XML))
        case("xlsx", "inline strings, gaps, rows without r=", p("handwritten.xlsx"),
             read_back_xlsx(p("handwritten.xlsx")).output())
        write_vendor_xlsx(p("vendor.xlsx"))
        case("xlsx", "headings as vendors write them", p("vendor.xlsx"),
             read_back_xlsx(p("vendor.xlsx"), columns=VENDOR_COLUMNS).output())
        shutil.copy(p("catalogue.xlsx"), p("catalogue-named.csv"))
        case("xlsx", "told by content, not by the extension", p("catalogue-named.csv"), cases[0][3])

    if "xls" in groups:
        # A Chinese name with a blank: FreeXL opens files by a narrow name.
        write_xls(p("征订 目录.xls"))
        case("xls", "BIFF8 workbook", p("征订 目录.xls"), read_back_xls(p("征订 目录.xls")).output())
        write_vendor_xls(p("vendor.xls"))
        case("xls", "headings as vendors write them", p("vendor.xls"),
             read_back_xls(p("vendor.xls"), VENDOR_COLUMNS).output())

    if "text" in groups:
        for name, encoding, delimiter, bom in (("utf8-comma.csv", "utf-8", ",", b""),
                                                ("utf8-bom-semicolon.csv", "utf-8", ";", b"\xef\xbb\xbf"),
                                                ("gbk-tab.txt", "cp936", "\t", b""),
                                                ("gbk-comma.csv", "cp936", ",", b"")):
            write_text(p(name), encoding, delimiter, bom)
            case("text", name, p(name), read_back_text(p(name), "utf-8-sig" if encoding == "utf-8" else encoding,
                                                       delimiter).output())
        write_text(p("unicode-text.txt"), "utf-16-le", "\t", b"\xff\xfe")
        case("text", "UTF-16 LE tab-separated", p("unicode-text.txt"),
             read_back_text(p("unicode-text.txt"), "utf-16", "\t").output())
        write_text(p("utf16be.txt"), "utf-16-be", "\t", b"\xfe\xff", "\n")
        case("text", "UTF-16 BE", p("utf16be.txt"), read_back_text(p("utf16be.txt"), "utf-16", "\t").output())
        # Bytes that are no character: one in UTF-8 keeps the file UTF-8; GBK's own.
        for name, encoding, stray in (("utf8-stray-byte.csv", "utf-8", b"caf\xe9"),
                                      ("gbk-stray-bytes.csv", "cp936", b"\x81 \xff" + "书名".encode("cp936") + b"\x81")):
            write_text(p(name), encoding, ",")
            with open(p(name), "ab") as f:
                f.write(b"99,9787111544937," + stray + b"\r\n")
            case("text", name, p(name),
                 read_back_text(p(name), encoding, ",", errors="replace" if encoding == "utf-8" else "code_page_936")
                 .output())
        write_prices(p("prices.csv"))
        case("text", "prices in every form", p("prices.csv"), read_back_text(p("prices.csv"), "utf-8", ",").output())
        write_rows(p("excel.csv"), EXCEL_CSV, "cp936")
        case("text", "book numbers in scientific notation", p("excel.csv"),
             read_back_text(p("excel.csv"), "cp936", ",", columns={"isbn": 0, "title": 1, "author": 2,
                                                                    "price": 3}).output())
        write_rows(p("unpriced.csv"), UNPRICED_CSV, "utf-8")
        case("text", "a price column without a price", p("unpriced.csv"),
             read_back_text(p("unpriced.csv"), "utf-8", ",", columns={"isbn": 0, "title": 1, "price": 2}).output())

    if "marc" in groups:
        for name, records, unimarc in (("marc21", MARC21, False), ("unimarc", UNIMARC, True)):
            with open(p(name + ".xml"), "w", encoding="utf-8") as f:
                f.write(marcxml(records, unimarc))
            with open(p(name + ".mrc"), "wb") as f:
                subprocess.run(["yaz-marcdump", "-i", "marcxml", "-o", "marc", p(name + ".xml")], stdout=f,
                               check=True)
            case("marc", name + " MARCXML", p(name + ".xml"), expected_marc(records, "marcxml").output())
            case("marc", name + " ISO 2709", p(name + ".mrc"), expected_marc(records, "marc").output())
        case("marc", "holdings file", p("holdings.txt"), write_holdings(p("holdings.txt")).output())
        # Records the MARC reader skips are counted as damaged.
        records = write_marc(folder, "two", MARC21)
        broken = bytearray(records[0])
        broken[30:40] = b"X" * 10  # its directory
        for name, data in (("damaged-middle.mrc", records[0] + bytes(broken) + records[1]),
                           ("truncated-last.mrc", records[0] + records[1] + records[0][:len(records[0]) // 2])):
            with open(p(name), "wb") as f:
                f.write(data)
            expected = expected_marc(MARC21, "marc")
            expected.damaged = 1
            case("marc", name, p(name), expected.output())
        with open(p("no-leader.xml"), "w", encoding="utf-8") as f:
            f.write(marcxml(MARC21, False).replace("</record>", "</record>\n<record><datafield tag=\"245\" ind1=\" \" "
                                                  "ind2=\" \"><subfield code=\"a\">x</subfield></datafield></record>", 1))
        expected = expected_marc(MARC21, "marcxml")
        expected.damaged = 1
        case("marc", "MARCXML record without a leader", p("no-leader.xml"), expected.output())

    if "errors" in groups:
        wb = openpyxl.Workbook()
        wb.active.append(["本表只是说明，没有书目"])
        wb.active.append(["书名", "作者"])
        wb.save(p("no-catalogue.xlsx"))
        case("errors", "a workbook without a catalogue", p("no-catalogue.xlsx"), NOT_A_CATALOGUE)
        with open(p("notes.txt"), "w", encoding="utf-8") as f:
            f.write("只是一封信\n没有表格\n")
        case("errors", "plain text", p("notes.txt"), NOT_A_CATALOGUE)
        write_encrypted_package(p("encrypted.xlsx"))
        with olefile.OleFileIO(p("encrypted.xlsx")) as ole:
            assert sorted(ole.listdir()) == [["EncryptedPackage"], ["EncryptionInfo"]], ole.listdir()
        case("errors", "an encrypted workbook", p("encrypted.xlsx"), ENCRYPTED)
        write_catalogue_xlsx(p("whole.xlsx"))
        with open(p("whole.xlsx"), "rb") as f:
            whole = f.read()
        with open(p("truncated.xlsx"), "wb") as f:
            f.write(whole[: len(whole) * 2 // 3])
        case("errors", "a truncated zip", p("truncated.xlsx"), BROKEN)
        damaged = bytearray(whole)
        sheet_at = whole.find(b"xl/worksheets/sheet2.xml") + 200
        damaged[sheet_at:sheet_at + 40] = b"\0" * 40
        with open(p("damaged.xlsx"), "wb") as f:
            f.write(bytes(damaged))
        case("errors", "a damaged sheet part", p("damaged.xlsx"), BROKEN)
        for name, xml in (
                ("million-columns.xlsx", '<worksheet><sheetData><row r="1"><c r="BDWGN1" t="inlineStr"><is><t>x</t>'
                                         '</is></c></row></sheetData></worksheet>'),
                ("claimed-columns.xlsx", '<worksheet><dimension ref="A1:ZZZZ1"/><sheetData/></worksheet>'),
                ("too-many-rows.xlsx", '<worksheet><sheetData><row r="1048577"/></sheetData></worksheet>')):
            write_zip(p(name), workbook_parts(xml))
            case("errors", name, p(name), TOO_LARGE)
        write_zip(p("doctype.xlsx"), workbook_parts('<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaa">]>'
                                                    '<worksheet><sheetData>&a;</sheetData></worksheet>'))
        case("errors", "a sheet with a document type", p("doctype.xlsx"), BROKEN)
        case("errors", "a missing file", p("missing.xlsx"), "")
        with open(p("unbalanced.csv"), "w", encoding="utf-8") as f:
            f.write('ISBN,书名,定价\n9787121422362,"好书,19.80\n9787111544937,书二,20\n9787302123453,书三,30\n')
        case("errors", "a quote never closed", p("unbalanced.csv"), "第2行的引号不成对")
        with open(p("long-line.csv"), "w", encoding="utf-8") as f:
            f.write("ISBN,书名\n9787121422362," + "x" * (2 << 20) + "\n")
        case("errors", "a line of 2 MiB", p("long-line.csv"), TOO_LARGE + "，不予读入：第2行超过 1 MiB")
        xls_with_garbage_workbook(p("garbage.xls"))
        case("errors", "an .xls whose Workbook stream is garbage", p("garbage.xls"), BROKEN)
        xls_with_dimensions(p("huge-dimensions.xls"), 1 << 24)
        case("errors", "an .xls claiming 2^24 rows", p("huge-dimensions.xls"), (BROKEN, "错误 0"))
        records = write_marc(folder, "whole", MARC21)
        with open(p("truncated.mrc"), "wb") as f:
            f.write(records[0][:len(records[0]) // 2])
        case("errors", "a truncated MARC record", p("truncated.mrc"), BROKEN)
        with open(p("whole.xml"), encoding="utf-8") as f:
            xml = f.read()
        with open(p("cut.xml"), "w", encoding="utf-8") as f:
            f.write(xml[:xml.find("<datafield")])
        case("errors", "MARCXML cut inside its first record", p("cut.xml"), BROKEN)
        # Runs that once took time by their square: quotes in a cell, brackets in a heading.
        with open(p("quotes.csv"), "w", encoding="utf-8") as f:
            f.write("ISBN,书名,备注\n9787121422362,书,x" + '"' * 1000000 + "\n")
        expected = Expected("csv")
        expected.begin_table("", {"isbn": "ISBN", "title": "书名"})
        expected.add("第2行", {"isbn": "9787121422362", "title": "书"})
        case("errors", "a million quotes in a cell", p("quotes.csv"), expected.output())
        write_zip(p("brackets.xlsx"), workbook_parts(
            "<worksheet><sheetData>%s%s</sheetData></worksheet>" % (
                inline_row(1, ["ISBN", "书名", "(" * 6000000]), inline_row(2, ["9787121422362", "书"]))))
        expected = Expected("xlsx")
        expected.begin_table("手写", {"isbn": "ISBN", "title": "书名"})
        expected.add("手写 第2行", {"isbn": "9787121422362", "title": "书"})
        case("errors", "six million brackets in a heading", p("brackets.xlsx"), expected.output())

    if "bomb" in groups:
        write_bomb(p("bomb.xlsx"), 2)
        case("bomb", "a sheet that unpacks to 2 GiB", p("bomb.xlsx"), TOO_LARGE)
        # Shared strings by the million, packed no tighter than the ratio allows.
        parts = workbook_parts("<worksheet><sheetData>%s</sheetData></worksheet>" % inline_row(1, ["ISBN", "书名"]))
        items = "".join("<si/>" * 40 + "<si><t>%05d</t></si>" % (i * 7919 % 100000) for i in range(100000))
        parts["xl/sharedStrings.xml"] = "<sst>%s</sst>" % items
        write_zip(p("strings.xlsx"), parts)
        case("bomb", "4.1 million shared strings", p("strings.xlsx"), "共享字符串超过 4000000 条")
        sheet = "<worksheet><sheetData>%s%s</sheetData></worksheet>" % (
            inline_row(1, ["ISBN", "书名"]), inline_row(2, ["9787121422362", "书"]))
        workbook_of_sheets(p("same-sheet.xlsx"), sheet, 1000)
        expected = Expected("xlsx")
        expected.begin_table("S0", {"isbn": "ISBN", "title": "书名"})
        expected.add("S0 第2行", {"isbn": "9787121422362", "title": "书"})
        case("bomb", "one sheet listed 1000 times", p("same-sheet.xlsx"), expected.output())
        workbook_of_sheets(p("many-sheets.xlsx"), sheet, 1001)
        case("bomb", "1001 sheets", p("many-sheets.xlsx"), "工作簿超过 1000 个工作表")
    return cases
