// shelvo-marc: the bridge between a library system's MARC records and
// Shelvo's files.
//   shelvo-marc holdings [options] IN... -o HOLDINGS.txt
//   shelvo-marc orders [options] [STORE] -o ORDERS.xml|ORDERS.mrc
//   shelvo-marc orders [options] --team TEAM.INI -o ORDERS.xml|ORDERS.mrc
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "bookdata/store_folder.h"
#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/holdings.h"
#include "bookdata/textfile.h"
#include "bookdata/convert.h"
#include "catalogue/catalogue.h"
#include "console.h"
#include "marc/holdings.h"
#include "marc/orders.h"
#include "trip/terms.h"
#include "marc/reader.h"
#include "marc/record.h"
#include "team/client.h"
#include "team/config.h"

namespace {

// The end of the usage text: where the store is found on this system, and
// where the options are told.
#ifdef _WIN32
constexpr char kUsageTail[] =
    "(beside shelvo-marc.exe, or in %LOCALAPPDATA%\\Shelvo). The options: README.md beside it.\n";
#else
constexpr char kUsageTail[] =
    "(beside the program, or in ~/.local/share/Shelvo). The options and their defaults: man shelvo-marc.\n";
#endif

constexpr char kUsage[] =
    "usage: shelvo-marc holdings [--flavour auto|marc21|unimarc] [--encoding auto|utf-8|marc8|gbk|latin1]\n"
    "                            [--items TAG] IN... -o HOLDINGS.txt\n"
    "       shelvo-marc orders [--tag TAG] [--price CODE] [--quantity CODE] [--fund-code CODE] [--fund FUND]\n"
    "                          [--currency-code CODE] [--currency CURRENCY] [--catalogue FILE]\n"
    "                          [STORE | --team TEAM.INI] -o ORDERS.xml|ORDERS.mrc\n"
    "STORE is the window's sel_book.dat; without it, the one Shelvo uses when installed beside shelvo-marc.\n"
    "--team writes the buying team's whole selection, read from the server its team.ini names, each order\n"
    "with its buyer in subfield $b of the order field.\n";

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Options and plain arguments, in the order given.
struct Arguments {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> plain;

    std::string Get(const std::string& name, const std::string& fallback) const
    {
        std::string value = fallback;
        for (const auto& [n, v] : options) {
            if (n == name) value = v;
        }
        return value;
    }
};

Arguments Parse(const std::vector<std::string>& argv, const std::vector<std::string>& known)
{
    Arguments args;
    const std::size_t argc = argv.size();
    for (std::size_t i = 2; i < argc; ++i) {
        const std::string& arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-') {
            const std::string name = arg == "-o" ? "--output" : arg;
            if (std::find(known.begin(), known.end(), name) == known.end()) throw UsageError("unknown option " + arg);
            if (i + 1 == argc) throw UsageError(arg + " needs a value");
            args.options.emplace_back(name, argv[++i]);
        } else {
            args.plain.push_back(arg);
        }
    }
    return args;
}

char Code(const Arguments& args, const std::string& name, char fallback)
{
    const std::string value = args.Get(name, std::string(1, fallback));
    if (value.size() != 1 || !std::isalnum(static_cast<unsigned char>(value[0])))
        throw UsageError(name + " takes one letter or digit");
    return static_cast<char>(std::tolower(static_cast<unsigned char>(value[0])));
}

// A fund or currency as an order field holds it: short UTF-8 text without
// control characters (the record's own marks among them).
std::string Label(const Arguments& args, const std::string& name)
{
    const std::string value = args.Get(name, "");
    const bool clean = std::none_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
    if (value.size() > 100 || !clean || !marc::IsUtf8(value))
        throw UsageError(name + " takes a short text without control characters");
    return value;
}

// Runs `f`; a failure is told with the file it concerns.
template <typename F>
auto About(const std::string& file, F f)
{
    try {
        return f();
    } catch (const bookdata::Error& e) {
        throw std::runtime_error(file + ": " + e.what());
    }
}

std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

marc::Encoding EncodingFrom(const std::string& given)
{
    const std::string name = Lower(given);
    if (name == "auto") return marc::Encoding::Auto;
    if (name == "utf-8" || name == "utf8") return marc::Encoding::Utf8;
    if (name == "marc8" || name == "marc-8") return marc::Encoding::Marc8;
    if (name == "gbk" || name == "cp936") return marc::Encoding::Gbk;
    if (name == "latin1" || name == "iso8859-1") return marc::Encoding::Latin1;
    throw UsageError("unknown encoding " + name);
}

marc::Flavour FlavourFrom(const std::string& given)
{
    const std::string name = Lower(given);
    if (name == "auto") return marc::Flavour::Auto;
    if (name == "marc21") return marc::Flavour::Marc21;
    if (name == "unimarc" || name == "cnmarc") return marc::Flavour::Unimarc;
    throw UsageError("unknown flavour " + name);
}

// A progress line on a terminal, now and then.
class Progress {
public:
    Progress() : shown_(console::ErrorsOnTerminal()) {}
    void Show(const std::string& file, const marc::Reader& reader, std::uint64_t records)
    {
        if (!shown_ || records % 20000 != 0) return;
        const std::uint64_t size = reader.Size();
        console::Print(stderr, "\r" + file + ": " + std::to_string(records) + " records, " +
                                std::to_string(size ? reader.Consumed() * 100 / size : 0) + "%");
        dirty_ = true;
    }
    void Clear()
    {
        if (dirty_) console::ClearProgressLine();
        dirty_ = false;
    }

private:
    bool shown_;
    bool dirty_ = false;
};

int Holdings(const Arguments& args)
{
    const std::string output = args.Get("--output", "");
    if (output.empty() || args.plain.empty()) throw UsageError("holdings needs input files and -o HOLDINGS.txt");
    marc::HoldingsOptions options;
    options.flavour = FlavourFrom(args.Get("--flavour", "auto"));
    options.itemTag = args.Get("--items", "");
    if (!options.itemTag.empty() && options.itemTag.size() != 3) throw UsageError("--items takes a three-character tag");
    const marc::Encoding encoding = EncodingFrom(args.Get("--encoding", "auto"));

    // Nothing is written over an input, a device or a file that holds
    // anything but holdings (a selection store, a catalogue).
    About(output, [&] { bookdata::RequireRegularOrMissing(bookdata::LinkTarget(output)); });
    for (const std::string& file : args.plain) {
        if (bookdata::SameFile(file, output) || bookdata::SameFile(file, bookdata::ReplacementPath(output)))
            throw std::runtime_error(file + ": is the output file as well");
    }
    if (bookdata::FileExists(output) && !About(output, [&] { return bookdata::IsHoldingsFile(output); }))
        throw std::runtime_error(output + ": exists and is no holdings file; not overwritten");

    std::uint64_t records = 0, lines = 0, skipped = 0, readInPart = 0;
    std::size_t replaced = 0;
    Progress progress;
    // A failure of the output is told with its name, one of an input with
    // the input's.
    About(output, [&] {
        bookdata::WriteByReplacement(output, [&](const std::string& replacement) {
            bookdata::TextWriter out(replacement, bookdata::NewFile{});
            out.WriteLine(bookdata::HoldingsHeaderLine);
            for (const std::string& file : args.plain) {
                const auto report = [&](const marc::Skip& skip) {
                    progress.Clear();
                    console::Print(stderr,
                                file + " " + skip.where + (skip.recordRead ? ": " : ": skipped ") + skip.why + "\n");
                    ++(skip.recordRead ? readInPart : skipped);
                };
                marc::Reader reader = About(file, [&] { return marc::Reader(file, encoding, report); });
                marc::Record record;
                std::string where;
                while (About(file, [&] { return reader.Next(record, where); })) {
                    ++records;
                    progress.Show(file, reader, records);
                    if (const std::string why = marc::NotABook(record); !why.empty()) {
                        report({where, why});
                        continue;
                    }
                    for (const std::string& line : marc::HoldingsLines(record, options, &replaced)) {
                        out.WriteLine(line);
                        ++lines;
                    }
                }
            }
            progress.Clear();
            // A holdings file without a book would say "not held" for every one.
            if (lines == 0) throw std::runtime_error("no book record found; " + output + " is not written");
            out.SyncAndClose();
        });
    });
    std::string summary = "records read: " + std::to_string(records) + ", lines written: " + std::to_string(lines);
    if (skipped > 0) summary += "; " + std::to_string(skipped) + " skipped, each named above";
    if (readInPart > 0) summary += "; " + std::to_string(readInPart) + " read in part, each named above";
    if (replaced > 0) summary += "; characters code page 936 cannot hold (written as ?): " + std::to_string(replaced);
    console::Print(stderr, summary + "\n");
    return 0;
}

// The team's selection as orders, each with its buyer; a buyer's purchases
// together, in the order they were made.
// A store id as it may stand in an order's 001: the id itself when it is
// a plain one (lower-case letters and digits, at most 32), else "_" and a
// digest of all of it (FNV-1a, 16 hex digits), which no plain one is.
std::string StoreTag(const std::string& store)
{
    if (!store.empty() && store.size() <= 32 &&
        store.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") == std::string::npos)
        return store;
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : store) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string tag = "_";
    for (int shift = 60; shift >= 0; shift -= 4) tag += kHex[(hash >> shift) & 15];
    return tag;
}

int TeamOrders(const std::string& teamFile, const std::string& output, const std::string& extension,
               const marc::OrderOptions& options)
{
    std::optional<team::Config> config;
    try {
        config = team::ReadConfig(teamFile);
    } catch (const team::ConfigError& e) {
        throw std::runtime_error(e.what());
    }
    if (!config) throw std::runtime_error(teamFile + ": no such file");
    std::vector<team::Purchase> purchases = team::ReadSelection(*config);
    std::stable_sort(purchases.begin(), purchases.end(), [](const team::Purchase& a, const team::Purchase& b) {
        return std::tie(a.buyer, a.store, a.number) < std::tie(b.buyer, b.store, b.number);
    });
    std::vector<marc::Order> orders;
    for (const team::Purchase& p : purchases) {
        namespace Column = bookdata::SelectionColumn;
        marc::Order order;
        order.row[Column::Number] = bookdata::IntToStr(p.number);
        order.row[Column::BookNumber] = p.isbn;
        order.row[Column::Title] = p.title;
        order.row[Column::Publisher] = p.publisher;
        order.row[Column::UnitPrice] = p.price;
        order.row[Column::Copies] = bookdata::IntToStr(p.copies);
        // The store's number with the whole store: unique across the team.
        order.id = "shelvo-" + StoreTag(p.store) + "-" + bookdata::IntToStr(p.number);
        order.buyer = p.buyer;
        orders.push_back(std::move(order));
    }
    const std::size_t written = About(output, [&] {
        return marc::WriteOrders(orders, output,
                                 extension == ".xml" ? marc::OrderFormat::MarcXml : marc::OrderFormat::Iso2709, options);
    });
    console::Print(stderr, "order records written: " + std::to_string(written) + "\n");
    return 0;
}

int Orders(const Arguments& args)
{
    const std::string output = args.Get("--output", "");
    if (output.empty() || args.plain.size() > 1) throw UsageError("orders needs -o ORDERS.xml or ORDERS.mrc and at most one store");
    const std::string store =
        args.plain.empty() ? bookdata::StoreFolder(bookdata::ProgramFolder()) + "sel_book.dat" : args.plain[0];
    const auto dot = output.find_last_of('.');
    const std::string extension = dot == std::string::npos ? "" : Lower(output.substr(dot));
    if (extension != ".xml" && extension != ".mrc") throw UsageError("the order file ends in .xml (MARCXML) or .mrc (ISO 2709)");
    marc::OrderOptions options;
    options.tag = args.Get("--tag", options.tag);
    const bool digits = options.tag.size() == 3 && std::all_of(options.tag.begin(), options.tag.end(),
                                                               [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || options.tag < "010" || options.tag == "020" || options.tag == "245" || options.tag == "264")
        throw UsageError("--tag takes the three digits of a data field of its own (not 001-009, 020, 245 or 264)");
    options.priceCode = Code(args, "--price", options.priceCode);
    options.quantityCode = Code(args, "--quantity", options.quantityCode);
    options.fundCode = Code(args, "--fund-code", options.fundCode);
    options.currencyCode = Code(args, "--currency-code", options.currencyCode);
    const std::string codes = {options.priceCode, options.quantityCode, options.fundCode, options.currencyCode};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes.find(codes[i], i + 1) != std::string::npos)
            throw UsageError("price, quantity, fund and currency need four different subfield codes");
    }
    options.fund = Label(args, "--fund");
    options.currency = Label(args, "--currency");
    if (codes.find(options.buyerCode) != std::string::npos)
        throw UsageError("subfield b holds the buyer: price, quantity, fund and currency need other codes");
    const std::string teamFile = args.Get("--team", "");
    if (!teamFile.empty() && !args.plain.empty()) throw UsageError("orders takes a store or --team, not both");
    if (!teamFile.empty()) return TeamOrders(teamFile, output, extension, options);
    if (!bookdata::FileExists(store)) throw std::runtime_error(store + ": no selection store there");
    if (bookdata::FileExists(trip::TermsPath(store)) &&
        codes.find_first_of(std::string{options.vendorCode, options.discountCode, options.netPriceCode}) != std::string::npos)
        throw UsageError("with the trip's terms subfields v, d and e hold the vendor, the discount and the net price: "
                         "price, quantity, fund and currency need other codes");
    // The vendor's catalogue adds authors, date and class number.
    std::unique_ptr<catalogue::Catalogue> vendor;
    if (const std::string file = args.Get("--catalogue", ""); !file.empty()) {
        vendor = About(file, [&] { return std::make_unique<catalogue::Catalogue>(file); });
        options.details = [&vendor](const std::string& number) -> std::optional<marc::OrderDetails> {
            const catalogue::Record* record = vendor->Find(number);
            if (!record) return std::nullopt;
            return marc::OrderDetails{std::string(record->author), std::string(record->date),
                                      std::string(record->classNumber)};
        };
    }
    const std::size_t written = About(store + " -> " + output, [&] {
        return marc::WriteOrders(store, output,
                                 extension == ".xml" ? marc::OrderFormat::MarcXml : marc::OrderFormat::Iso2709, options);
    });
    console::Print(stderr, "order records written: " + std::to_string(written) + "\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const std::vector<std::string> args = console::Utf8Arguments(argc, argv);
        // A file may be named for every record skipped: write them in blocks
        // unless someone watches.
        if (!console::ErrorsOnTerminal()) std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
        const std::string command = args.size() > 1 ? args[1] : "";
        if (command == "--help" || command == "-h" || command == "help") {
            console::Print(stdout, std::string(kUsage) + kUsageTail);
            return 0;
        }
        if (command == "holdings")
            return Holdings(Parse(args, {"--output", "--flavour", "--encoding", "--items"}));
        if (command == "orders")
            return Orders(Parse(args, {"--output", "--tag", "--price", "--quantity", "--fund-code", "--fund",
                                             "--currency-code", "--currency", "--catalogue", "--team"}));
        throw UsageError(command.empty() ? "" : "unknown command " + command);
    } catch (const UsageError& e) {
        if (*e.what()) console::Print(stderr, std::string("shelvo-marc: ") + e.what() + "\n");
        console::Print(stderr, std::string(kUsage) + kUsageTail);
        return 2;
    } catch (const std::exception& e) {
        console::Print(stderr, "shelvo-marc: " + bookdata::ErrorBoxText(e.what()) + "\n");
        return 1;
    }
}
