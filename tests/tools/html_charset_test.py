"""The exported HTML list read as a browser reads a page it is told nothing
about: the character set comes from the page itself (a <meta> in its first
1024 bytes), and with it the Chinese title and the book's title read back.
Usage: html_charset_test.py EXPORT_SAMPLE"""
import html.parser
import subprocess
import sys
import tempfile


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.charset = None
        self.title = ''
        self.cells = []
        self._in = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == 'meta' and self.charset is None:
            if 'charset' in attrs:
                self.charset = attrs['charset']
        self._in = tag

    def handle_endtag(self, tag):
        self._in = None

    def handle_data(self, data):
        if self._in == 'title':
            self.title += data
        elif self._in == 'td':
            self.cells.append(data)


with tempfile.TemporaryDirectory() as folder:
    subprocess.run([sys.argv[1], folder], check=True)
    raw = open(folder + '/list.htm', 'rb').read()

# A browser's prescan: the head read as ASCII-compatible bytes.
prescan = Page()
prescan.feed(raw[:1024].decode('latin-1'))
assert prescan.charset is not None, 'the page declares no character set'
page = Page()
page.feed(raw.decode(prescan.charset))
assert page.title == '选购图书清单', page.title
assert '算法导论' in page.cells, page.cells
assert '机械工业出版社' in page.cells, page.cells
print('charset', prescan.charset, 'title', page.title, 'cells', page.cells)
