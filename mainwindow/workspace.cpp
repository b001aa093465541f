#include "workspace.h"

#include <QFileSystemWatcher>
#include <QTimer>

#include "bookdata/selection_update.h"

Workspace::Workspace(const std::string& storeFolder, QObject* parent)
    : QObject(parent),
      storePath(storeFolder + "sel_book.dat"),
      scratchPath(storeFolder + "sel_book.tmp"),
      storeFolder_(storeFolder)
{
}

Workspace::~Workspace() = default;

void Workspace::WatchStore()
{
    auto* watcher = new QFileSystemWatcher(this);
    watcher->addPath(QString::fromStdString(storeFolder_));
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &Workspace::storeMayHaveChanged);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &Workspace::storeMayHaveChanged);
    timer->start(1000);
    presence_ = std::make_unique<bookdata::PresenceMark>(bookdata::StorePresencePath(storePath));
}

bool Workspace::OthersUseStore() const { return presence_ && presence_->OthersPresent(); }

bool Workspace::HoldingsNeedReading() const
{
    return !holdings_ || holdings_->Path() != holdingsPath || !holdings_->Unchanged();
}

std::shared_ptr<const bookdata::LoadedHoldings> Workspace::Holdings()
{
    if (HoldingsNeedReading()) {
        // The old bytes go before the new ones come.
        holdings_.reset();
        holdings_ = std::make_shared<const bookdata::LoadedHoldings>(holdingsPath);
    }
    return holdings_;
}

void Workspace::UseCatalogue(std::unique_ptr<catalogue::Catalogue> catalogue,
                             const std::optional<bookdata::FileStamp>& stamp)
{
    catalogue_ = std::move(catalogue);
    catalogueStamp = stamp;
}
