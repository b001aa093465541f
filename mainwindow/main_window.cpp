#include "main_window.h"

#include <QIcon>
#include <QResizeEvent>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/store_folder.h"
#include "entry_panel.h"
#include "holdings_panel.h"
#include "look.h"
#include "messages.h"
#include "offer_panel.h"
#include "purchases_panel.h"
#include "remembered_files.h"
#include "search_notices.h"
#include "status_bar.h"
#include "wait_notice.h"
#include "widgets/dialogs.h"
#include "widgets/gbk.h"
#include "widgets/guard.h"

MainWindow::MainWindow(QWidget* parent) : MainWindow(bookdata::StoreFolder(bookdata::ProgramFolder()), parent) {}

MainWindow::MainWindow(const std::string& storeFolder, QWidget* parent)
    : QWidget(parent), work_(new Workspace(storeFolder, this))
{
    Q_INIT_RESOURCE(pictures);
    Compose();
    Connect();
    widgets::Guarded([this] { Start(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::Compose()
{
    setWindowTitle(QString::fromUtf8("图书查询           Shelvo 开源项目  网站：http://shelvo.example/        [2012.7]"));
    setWindowIcon(QIcon(":/shelvo/icon32.png"));
    setFont(look::SongFont(12));
    look::SetTextColour(this, Qt::black);
    resize(753 - kFrameWidth, 522 - kFrameHeight);
    // A panel made later lies above one made earlier: the waiting notice
    // above the grids, the purchase commands above it, the offer above them,
    // the entry panel above the offer, the notices above them all.
    search_ = new SearchBar(this);
    purchasesPanel_ = new PurchasesPanel(this);
    holdingsPanel_ = new HoldingsPanel(this);
    waitNotice_ = new WaitNotice(this, "waitNotice", "正在查询，请等待...", QRect(208, 96, 289, 41));
    status_ = new StatusBar(this);
    purchasesPanel_->RaiseCommands();
    offer_ = new OfferPanel(this, [this](const std::string& number) { return ChosenCopies(number); });
    entry_ = new EntryPanel(this);
    notices_ = new SearchNotices(this);
    loadingNotice_ = new WaitNotice(this, "loadingNotice", messages::kCatalogueLoading, QRect(208, 96, 289, 41));
    keyboard_ = new Keyboard(this, [this] { return KeyboardStops(); });
}

std::vector<QWidget*> MainWindow::KeyboardStops() const
{
    std::vector<QWidget*> stops = search_->Stops();
    stops.push_back(holdingsPanel_->Stop());
    stops.push_back(purchasesPanel_->GridStop());
    for (QWidget* w : entry_->Stops()) stops.push_back(w);
    for (QWidget* w : purchasesPanel_->CommandStops()) stops.push_back(w);
    return stops;
}

void MainWindow::Connect()
{
    const auto on = [this](auto* panel, auto signal, void (MainWindow::*command)()) {
        connect(panel, signal, this, [this, command] { widgets::Guarded([&] { (this->*command)(); }); });
    };
    on(search_, &SearchBar::searchByNumber, &MainWindow::SearchByNumber);
    on(search_, &SearchBar::searchByTitle, &MainWindow::SearchByTitle);
    on(search_, &SearchBar::chooseHoldingsFile, &MainWindow::ChooseHoldingsFile);
    connect(search_, &SearchBar::closeWindow, this, &QWidget::close);
    on(purchasesPanel_, &PurchasesPanel::add, &MainWindow::AddPurchase);
    on(purchasesPanel_, &PurchasesPanel::change, &MainWindow::ChangePurchase);
    on(purchasesPanel_, &PurchasesPanel::remove, &MainWindow::DeletePurchase);
    on(purchasesPanel_, &PurchasesPanel::exportList, &MainWindow::ExportPurchases);
    on(purchasesPanel_, &PurchasesPanel::listAll, &MainWindow::ListAllPurchases);
    on(purchasesPanel_, &PurchasesPanel::chooseCatalogue, &MainWindow::ChooseCatalogue);
    on(entry_, &EntryPanel::confirmed, &MainWindow::ConfirmEntry);
    on(entry_, &EntryPanel::cancelled, &MainWindow::CancelEntry);
    on(entry_, &EntryPanel::numberLeft, &MainWindow::NormalizeEntryNumber);
    on(entry_, &EntryPanel::amountsChanged, &MainWindow::ShowEntryCost);
    on(work_, &Workspace::storeMayHaveChanged, &MainWindow::StoreMayHaveChanged);
    connect(keyboard_, &Keyboard::command, this, &MainWindow::OnKey);
    connect(keyboard_, &Keyboard::enterIn, this, &MainWindow::OnEnter);
    connect(keyboard_, &Keyboard::choose, this, &MainWindow::ChooseForTrip);
    search_->FocusHoldingsFileButton();
}

void MainWindow::Start()
{
    Arrange();
    remembered::Offer(remembered::File::Holdings, holdingsDialog_);
    remembered::Offer(remembered::File::Catalogue, catalogueDialog_);
    work_->WatchStore();
    StartTrip();
    try {
        ReadTotals();
    } catch (const bookdata::IoError& e) {
        // A store that cannot be made: say where, and what the buyer can do.
        if (bookdata::FileExists(work_->storePath)) throw;
        widgets::Dialogs().ErrorBox(messages::StoreCannotBeMade(QString::fromStdString(work_->StoreFolder()),
                                                                 widgets::ErrorText(e)),
                                     widgets::ErrorBoxTitle(bookdata::ExecutablePath()));
    }
    work_->searchedByNumber = true;
    StartTeam();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    widgets::Guarded([this] { Arrange(); });
}

void MainWindow::Arrange()
{
    const int width = OuterWidth() - 8;
    holdingsPanel_->Fit(width, OuterHeight() - purchasesPanel_->GridHeight() - 108);
    const QPoint commands = purchasesPanel_->Arrange(holdingsPanel_->Bottom() + 20, width - 224);
    status_->Arrange(purchasesPanel_->GridBottom() + 2, width);
    search_->SetWidth(width);
    entry_->MoveTo(commands.x() - 136, commands.y() - 128);
    notices_->MoveChosen(purchasesPanel_->NoticeBand());
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keyboard_->Install();
}

bool MainWindow::focusNextPrevChild(bool next)
{
    keyboard_->MoveFocus(next);
    return true;
}

void MainWindow::OnKey(KeyCommand command)
{
    const bool haveFile = !work_->holdingsPath.empty();
    switch (command) {
    case KeyCommand::FocusNumber:
        if (haveFile) search_->FocusIfEnabled(SearchBox::Number);
        break;
    case KeyCommand::SearchByNumber:
        if (haveFile) SearchByNumber();
        break;
    case KeyCommand::FocusTitle:
        if (haveFile) search_->FocusIfEnabled(SearchBox::Title);
        break;
    case KeyCommand::SearchByTitle:
        if (haveFile) SearchByTitle();
        break;
    case KeyCommand::ChooseHoldingsFile: ChooseHoldingsFile(); break;
    case KeyCommand::Close: close(); break;
    case KeyCommand::CancelEntry:
        if (entry_->IsOpen()) CancelEntry();
        break;
    case KeyCommand::ConfirmEntry:
        if (entry_->IsOpen()) ConfirmEntry();
        break;
    case KeyCommand::Add: AddPurchase(); break;
    case KeyCommand::ChooseCatalogue: ChooseCatalogue(); break;
    }
}

void MainWindow::OnEnter(QWidget* focused)
{
    const std::optional<SearchBox> box = search_->BoxOf(focused);
    if (box == SearchBox::Number) SearchByNumber();
    else if (box == SearchBox::Title) SearchByTitle();
}

void MainWindow::ShowFilesInStatusLine()
{
    std::optional<CatalogueInUse> catalogue;
    if (const catalogue::Catalogue* books = work_->Catalogue()) catalogue = CatalogueInUse{books->FileName(), books->Size()};
    StatusLine line = DescribeStatus(work_->holdingsPath, catalogue, work_->Team());
    DescribeTrip(line);
    status_->Show(line);
}
