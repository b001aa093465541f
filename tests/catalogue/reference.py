# The catalogue rules written again in Python, over what openpyxl, xlrd and
# the csv module read back from the fixtures: the lines shelvo-catalogue
# must print. Headings are known here whole only; a fixture with headings as
# vendors write them says which column is which field.
import re

HEADINGS = {
    "isbn": "isbn", "书号": "isbn", "标准书号": "isbn", "国际标准书号": "isbn", "isbn号": "isbn",
    "题名": "title", "书名": "title", "正题名": "title", "图书名称": "title", "title": "title",
    "分卷册": "volume", "卷册": "volume", "分册": "volume", "volume": "volume",
    "副题名": "subtitle", "副书名": "subtitle", "subtitle": "subtitle",
    "责任者": "author", "著者": "author", "作者": "author", "编著者": "author", "author": "author",
    "出版社": "publisher", "出版者": "publisher", "publisher": "publisher",
    "出版时间": "date", "出版年": "date", "出版日期": "date", "出版年月": "date", "date": "date",
    "定价": "price", "价格": "price", "单价": "price", "price": "price",
    "中图分类号": "class", "分类号": "class", "中图法分类号": "class", "class": "class",
}
FIELDS = ["title", "volume", "subtitle", "author", "publisher", "date", "price", "class"]
COLUMNS_LINE_FIELDS = ["isbn"] + FIELDS
SCIENTIFIC = re.compile(r"'?\d+(?:\.\d+)?[eE]\+?\d+")


def half_width(text):
    return "".join(chr(ord(c) - 0xFEE0) if 0xFF01 <= ord(c) <= 0xFF5E else " " if c == "\u3000" else c
                   for c in text)


def heading_field(text):
    if not isinstance(text, str):
        return None
    key = re.sub(r"[(（\[［【〔][^)）\]］】〕]*[)）\]］】〕]", "", text)
    key = re.sub(r"[\s\u3000*:：]", "", half_width(key)).lower()
    return HEADINGS.get(key)


def clean(value):
    if value is None:
        return ""
    text = value if isinstance(value, str) else shown_number(value)
    text = re.sub(r"[\x00-\x1f\x7f\x80-\x9f\u2028\u2029]", " ", text)
    return text.strip(" \u3000\u00a0")


def shown_number(value):
    if isinstance(value, bool):
        return "TRUE" if value else "FALSE"
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return repr(value) if isinstance(value, float) else str(value)


def storable(text):
    """GBK, "?" for what GBK lacks, "^" runs made one, no "^" at the end."""
    out = "".join(c if _in_gbk(c) else "?" for c in text)
    out = re.sub(r"\^+", "^", out)
    while out.endswith("^"):
        out = out[:-1].rstrip(" ")
    return out


def replaced_in(text):
    return sum(1 for c in text if not _in_gbk(c))


def _in_gbk(c):
    # U+F8F5 is 0xFF in code page 936 as the program (and Windows) has it;
    # Python's cp936 lacks it.
    if c == "\uf8f5":
        return True
    try:
        c.encode("cp936")
        return True
    except UnicodeEncodeError:
        return False


def isbn13(value):
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        digits = str(int(value))
    else:
        text = half_width(clean(value))
        text = text[1:] if text.startswith("'") else text
        text = re.sub(r"^isbn *:?", "", text, flags=re.I)
        digits = re.sub(r"[\s\u3000\u00a0\-\u2010-\u2015\u2212]", "", text)
    if len(digits) == 10 and digits[:9].isdigit():
        core = "978" + digits[:9]
        check = (10 - sum(int(d) * (1 if i % 2 == 0 else 3) for i, d in enumerate(core)) % 10) % 10
        digits = core + str(check)
    return digits if len(digits) == 13 and digits.isdigit() else ""


# The first number of a price text: thousands, a decimal comma (one or two
# digits), a point, or a point alone before the digits.
PRICE = re.compile(r"\d+(?:,\d{3})+(?!\d)(?:\.\d+)?|\d+,\d{1,2}(?!\d)|\d+(?:\.\d+)?|\.\d+")
MAX_PRICE = 99999.99


def price(value):
    """Empty when the number is not sure to be the price: negative, an exponent, hexadecimal, more digits joined on."""
    if value is None or value == "":
        return ""
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        number = float(value)
    else:
        text = half_width(value)
        first = re.search(r"\.?\d", text)
        if not first:
            return ""
        found = PRICE.match(text, first.start())
        before, after = text[:found.start()].rstrip(" "), text[found.end():]
        if (before.endswith(("-", "\u2212")) or re.match(r"[.,]\d|[eE][-+]?\d", after)
                or (found.group(0) == "0" and re.match(r"[xX].", after))):
            return ""
        digits = found.group(0)
        number = float(digits.replace(",", ".") if re.fullmatch(r"\d+,\d{1,2}", digits) else digits.replace(",", ""))
    if number != number or number < 0 or round(number, 2) > MAX_PRICE:
        return ""
    return "%.2f" % number


class Expected:
    """Records and counts, as shelvo-catalogue prints them."""

    def __init__(self, fmt):
        self.fmt = fmt
        self.lines = []
        self.numbers = []
        self.tables = []  # [sheet, {field: heading}, {field: records with it}, records]
        self.no_number = self.no_title = self.replaced = self.damaged = self.scientific = 0

    def begin_table(self, sheet, headings):
        """The records added after this are the table's, read by the columns `headings` names."""
        self.tables.append([sheet, headings, {f: 0 for f in headings}, 0])

    def add(self, origin, fields):
        number = isbn13(fields.get("isbn"))
        if not number:
            self.no_number += 1
            value = fields.get("isbn")
            if isinstance(value, str) and SCIENTIFIC.fullmatch(half_width(clean(value))):
                self.scientific += 1
            return
        texts = {f: clean(fields.get(f)) for f in FIELDS if f != "price"}
        if not storable(texts["title"]):
            self.no_title += 1
            return
        self.replaced += sum(replaced_in(t) for t in texts.values())
        t = {f: storable(v) for f, v in texts.items()}
        title = t["title"] + (" " + t["volume"] if t["volume"] else "") + ("：" + t["subtitle"] if t["subtitle"] else "")
        record = dict(t, isbn=number, price=price(fields.get("price")))
        self.lines.append("\t".join([origin, number, title] + [record[f] for f in FIELDS]))
        self.numbers.append(number)
        if self.tables:
            table = self.tables[-1]
            table[3] += 1
            for f in table[2]:
                table[2][f] += 1 if record[f] else 0

    def add_table(self, rows, origin, sheet="", columns=None):
        """rows: (row number, [values]) in order; the heading row among the first 30, or the first of
        `rows` when `columns` ({field: index}) says which column is which field."""
        heading_found = False
        for number, values in rows:
            if not heading_found:
                if number > 30:
                    return False
                found = columns
                if found is None:
                    found = {}
                    for i, v in enumerate(values):
                        f = heading_field(v)
                        if f and f not in found:
                            found[f] = i
                if "isbn" in found and "title" in found:
                    columns, heading_found = found, True
                    self.begin_table(sheet, {f: clean(values[i]) for f, i in columns.items()})
                continue
            if all(clean(v) == "" for v in values):
                continue
            self.add(origin(number), {f: values[i] if i < len(values) else None for f, i in columns.items()})
        return heading_found

    def output(self):
        columns = []
        for sheet, headings, filled, records in self.tables:
            named = [f for f in COLUMNS_LINE_FIELDS if f in headings]
            empty = [f for f in named if records and not filled[f]]
            columns.append("\t".join(["columns", sheet] + ["%s=%s" % (f, headings[f]) for f in named] +
                                     ["empty=" + ",".join(empty)]))
        counts = {}
        for number in self.numbers:
            counts[number] = counts.get(number, 0) + 1
        return self.lines + columns + [
            "summary\trecords=%d\tno_book_number=%d\tno_title=%d\treplaced=%d\tformat=%s\tdamaged=%d"
            "\tscientific=%d\tduplicate_numbers=%d\tduplicate_records=%d" % (
                len(self.lines), self.no_number, self.no_title, self.replaced, self.fmt, self.damaged, self.scientific,
                sum(1 for n in counts.values() if n > 1), sum(n - 1 for n in counts.values()))]
