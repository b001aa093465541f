#include "marc/orders.h"

#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>

#include <string_view>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/selection.h"
#include "bookdata/text.h"
#include "marc/codepage.h"

namespace marc {

namespace {

// A store text as a subfield's value: UTF-8, no control characters (the
// record's own marks among them), short enough for any field.
std::string Value(const std::string& gbk)
{
    std::string text = GbkToUtf8(bookdata::Trim(gbk));
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    }
    constexpr std::size_t kLongest = 9000;
    if (text.size() > kLongest) {
        std::size_t cut = kLongest;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

// A new order for a book: new record, language material, monograph, UTF-8,
// preliminary (encoding level 5), no ISBD punctuation.
constexpr char kLeader[] = "00000nam a22000005  4500";

class MarcWriter {
public:
    explicit MarcWriter(OrderFormat format) : marc_(yaz_marc_create()), out_(wrbuf_alloc())
    {
        yaz_marc_xml(marc_, format == OrderFormat::MarcXml ? YAZ_MARC_MARCXML : YAZ_MARC_ISO2709);
        if (format == OrderFormat::MarcXml) yaz_marc_enable_collection(marc_);
    }
    ~MarcWriter()
    {
        wrbuf_destroy(out_);
        yaz_marc_destroy(marc_);
    }
    MarcWriter(const MarcWriter&) = delete;
    MarcWriter& operator=(const MarcWriter&) = delete;

    void Start()
    {
        yaz_marc_reset(marc_);
        int lengthWidth = 0, startWidth = 0, base = 0, lengthOfLength = 0, lengthOfStart = 0, implementation = 0;
        yaz_marc_set_leader(marc_, kLeader, &lengthWidth, &startWidth, &base, &lengthOfLength, &lengthOfStart,
                            &implementation);
    }
    void Control(const char* tag, const std::string& text) { yaz_marc_add_controlfield(marc_, tag, text.data(), text.size()); }
    void Field(const std::string& tag, const char* indicators) { yaz_marc_add_datafield(marc_, tag.c_str(), indicators, 2); }
    void Subfield(char code, const std::string& value)
    {
        const std::string codeAndValue = code + value;
        yaz_marc_add_subfield(marc_, codeAndValue.data(), codeAndValue.size());
    }
    // The record as written; empty when YAZ cannot write it.
    std::string_view Finish()
    {
        wrbuf_rewind(out_);
        if (yaz_marc_write_mode(marc_, out_) != 0) return {};
        return std::string_view(wrbuf_buf(out_), wrbuf_len(out_));
    }
    std::string_view Trailer()
    {
        wrbuf_rewind(out_);
        yaz_marc_write_trailer(marc_, out_);
        return std::string_view(wrbuf_buf(out_), wrbuf_len(out_));
    }

private:
    yaz_marc_t marc_;
    WRBUF out_;
};

}  // namespace

std::size_t WriteOrders(const std::string& storePath, const std::string& outPath, OrderFormat format,
                        const OrderOptions& options)
{
    bookdata::RequireRegularOrMissing(bookdata::LinkTarget(outPath));
    if (bookdata::SameFile(storePath, outPath) || bookdata::SameFile(storePath, bookdata::ReplacementPath(outPath)))
        throw bookdata::IoError(bookdata::IoCode::InUse);
    std::size_t written = 0;
    bookdata::WriteByReplacement(outPath, [&](const std::string& replacement) {
        bookdata::OutFile out(replacement, bookdata::NewFile{});
        const auto put = [&out](std::string_view bytes) { out.Write(bytes.data(), bytes.size()); };
        MarcWriter writer(format);
        if (format == OrderFormat::MarcXml) put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        bookdata::ListSelection(storePath, bookdata::SelectionFilter::All, {}, [&](const bookdata::SelectionRow& row) {
            writer.Start();
            writer.Control("001", "shelvo-" + Value(row[0]));
            const std::string number = Value(row[1]);
            if (!number.empty()) {
                writer.Field("020", "  ");
                writer.Subfield('a', number);
            }
            // A title statement ends with a full stop, as catalogues check.
            std::string title = Value(row[2]);
            if (title.empty() || (title.back() != '.' && title.back() != '?' && title.back() != '!')) title += '.';
            writer.Field("245", "00");
            writer.Subfield('a', title);
            const std::string publisher = Value(row[3]);
            if (!publisher.empty()) {
                writer.Field("264", " 1");
                writer.Subfield('b', publisher);
            }
            writer.Field(options.tag, "  ");
            writer.Subfield(options.priceCode, Value(row[4]));
            writer.Subfield(options.quantityCode, Value(row[5]));
            if (!options.fund.empty()) writer.Subfield(options.fundCode, options.fund);
            if (!options.currency.empty()) writer.Subfield(options.currencyCode, options.currency);
            const std::string_view record = writer.Finish();
            if (record.empty()) throw bookdata::Error("purchase " + bookdata::Trim(row[0]) + " cannot be written as MARC");
            put(record);
            ++written;
        });
        if (format == OrderFormat::MarcXml) {
            // Without a record YAZ writes no collection to close: write an
            // empty one.
            put(written == 0 ? std::string_view("<collection xmlns=\"http://www.loc.gov/MARC21/slim\"/>\n")
                             : writer.Trailer());
        }
        out.Sync();
        out.Close();
    });
    return written;
}

}  // namespace marc
