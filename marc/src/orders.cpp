#include "marc/orders.h"

#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>

#include <string_view>
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/selection.h"
#include "bookdata/text.h"
#include "bookdata/utf8.h"
#include "trip/purchase_terms.h"
#include "trip/spending.h"
#include "trip/terms.h"

namespace marc {

namespace {

// A store text as a subfield's value: UTF-8, no control characters (the
// record's own marks among them), short enough for any field.
std::string Value(const std::string& gbk)
{
    std::string text = bookdata::GbkToUtf8(bookdata::Trim(gbk));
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

// The authors of a catalogue's author text, in UTF-8, in order.
std::vector<std::string> Authors(const std::string& gbk)
{
    std::string text = Value(gbk);
    for (const std::string_view mark : {"，", "、", "；", "／"}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), ",");
    }
    std::vector<std::string> authors;
    std::size_t start = 0;
    for (std::size_t end; start <= text.size(); start = end + 1) {
        end = text.find_first_of(",;/", start);
        if (end == std::string::npos) end = text.size();
        const std::string name = bookdata::Trim(std::string_view(text).substr(start, end - start));
        if (!name.empty()) authors.push_back(name);
    }
    return authors;
}

// Percent off the list price, as Koha reads a discount: 75折 is "25".
std::string PercentOff(trip::Discount discount)
{
    const int off = trip::kNoDiscount - discount;  // in ten-thousandths
    std::string text = std::to_string(off / 100);
    std::string fraction = std::to_string(off % 100 + 100).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
}

OrderTerms TermsOf(const trip::PurchaseTerms& own, const trip::Terms& terms, const std::string& price)
{
    const trip::Vendor* vendor = terms.FindVendor(own.vendor);
    const trip::Line copy{trip::StoredPriceFen(price), 1, own.discount, own.fund};
    return {vendor ? vendor->name : own.vendor, PercentOff(own.discount), trip::Yuan(trip::NetFen(copy)), own.fund};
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
    std::vector<Order> orders;
    const std::optional<trip::Terms> terms = trip::ReadTerms(storePath);
    std::optional<trip::PurchaseTermsFile> bought;
    if (terms) bought.emplace(storePath);
    bookdata::ListSelection(storePath, bookdata::SelectionFilter::All, {}, [&](const bookdata::SelectionRow& row) {
        namespace Column = bookdata::SelectionColumn;
        Order order{row, "shelvo-" + Value(row[Column::Number]), {}, std::nullopt};
        if (const trip::PurchaseTerms* own = bought ? bought->Of(row[Column::Number], row[Column::BookNumber],
                                                                 row[Column::UnitPrice], row[Column::Copies])
                                                    : nullptr)
            order.terms = TermsOf(*own, *terms, bookdata::Trim(row[Column::UnitPrice]));
        orders.push_back(std::move(order));
    });
    return WriteOrders(orders, outPath, format, options);
}

std::size_t WriteOrders(const std::vector<Order>& orders, const std::string& outPath, OrderFormat format,
                        const OrderOptions& options)
{
    bookdata::RequireRegularOrMissing(bookdata::LinkTarget(outPath));
    std::size_t written = 0;
    bookdata::WriteByReplacement(outPath, [&](const std::string& replacement) {
        bookdata::OutFile out(replacement, bookdata::NewFile{});
        const auto put = [&out](std::string_view bytes) { out.Write(bytes.data(), bytes.size()); };
        MarcWriter writer(format);
        if (format == OrderFormat::MarcXml) put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        for (const Order& order : orders) {
            const bookdata::SelectionRow& row = order.row;
            namespace Column = bookdata::SelectionColumn;
            const std::optional<OrderDetails> details =
                options.details ? options.details(bookdata::Trim(row[Column::BookNumber])) : std::nullopt;
            const std::vector<std::string> authors = details ? Authors(details->authors) : std::vector<std::string>{};
            const std::string date = details ? Value(details->date) : "";
            const std::string classNumber = details ? Value(details->classNumber) : "";

            writer.Start();
            writer.Control("001", Value(order.id));
            const std::string number = Value(row[Column::BookNumber]);
            if (!number.empty()) {
                writer.Field("020", "  ");
                writer.Subfield('a', number);
            }
            if (!classNumber.empty()) {
                writer.Field("084", "  ");
                writer.Subfield('a', classNumber);
                writer.Subfield('2', "clc");
            }
            if (!authors.empty()) {
                writer.Field("100", "0 ");
                writer.Subfield('a', authors.front());
            }
            // A title statement ends with a full stop, as catalogues check.
            std::string title = Value(row[Column::Title]);
            if (title.empty() || (title.back() != '.' && title.back() != '?' && title.back() != '!')) title += '.';
            writer.Field("245", authors.empty() ? "00" : "10");
            writer.Subfield('a', title);
            const std::string publisher = Value(row[Column::Publisher]);
            if (!publisher.empty() || !date.empty()) {
                writer.Field("264", " 1");
                if (!publisher.empty()) writer.Subfield('b', publisher);
                if (!date.empty()) writer.Subfield('c', date);
            }
            for (std::size_t i = 1; i < authors.size(); ++i) {
                writer.Field("700", "0 ");
                writer.Subfield('a', authors[i]);
            }
            writer.Field(options.tag, "  ");
            writer.Subfield(options.priceCode, Value(row[Column::UnitPrice]));
            writer.Subfield(options.quantityCode, Value(row[Column::Copies]));
            const std::string fund = order.terms && !order.terms->fund.empty() ? order.terms->fund : options.fund;
            if (!fund.empty()) writer.Subfield(options.fundCode, fund);
            if (!options.currency.empty()) writer.Subfield(options.currencyCode, options.currency);
            if (!order.buyer.empty()) writer.Subfield(options.buyerCode, Value(order.buyer));
            if (order.terms) {
                if (!order.terms->vendor.empty()) writer.Subfield(options.vendorCode, order.terms->vendor);
                writer.Subfield(options.discountCode, order.terms->discountPercent);
                writer.Subfield(options.netPriceCode, order.terms->netPrice);
            }
            const std::string_view record = writer.Finish();
            if (record.empty())
                throw bookdata::Error("purchase " + bookdata::GbkToUtf8(bookdata::Trim(row[Column::Number])) +
                                      " cannot be written as MARC");
            put(record);
            ++written;
        }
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
