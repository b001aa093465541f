#include "status_line.h"

#include <QFileInfo>

#include "messages.h"
#include "team/client.h"

namespace {

QString FileNameOf(const std::string& utf8Path) { return QFileInfo(QString::fromStdString(utf8Path)).fileName(); }

}  // namespace

StatusLine DescribeStatus(const std::string& holdingsPath, const std::optional<CatalogueInUse>& catalogue,
                          const team::Client* team)
{
    const QString files =
        catalogue ? messages::FilesInUse(FileNameOf(holdingsPath), FileNameOf(catalogue->path), catalogue->books)
                  : QString();
    StatusLine line{catalogue ? files : messages::kStatusLine, {}};
    if (!team) return line;
    const team::Status status = team->Current();
    const QString server = QString::fromUtf8(team::ServerLabel(team->Settings()));
    // What went wrong in a few words; the server's own words in the tip.
    const QString why = QString::fromUtf8(status.why).section(QStringLiteral("："), 0, 0);
    switch (status.state) {
    case team::LinkState::Connecting: line.text = messages::TeamConnecting(server); break;
    case team::LinkState::Connected:
        line.text = messages::TeamConnected(server, QString::fromUtf8(team->Settings().buyer));
        if (!status.why.empty()) line.text += messages::TeamNote(why);
        break;
    case team::LinkState::Offline: line.text = messages::TeamOffline(why); break;
    case team::LinkState::Refused: line.text = messages::TeamRefused(why); break;
    case team::LinkState::Busy: line.text = messages::kTeamBusy; break;
    case team::LinkState::Silent: line.text = messages::kTeamSilent; break;
    }
    // A connection the team's settings left unprotected is said always.
    if (const std::string weak = team::TlsWeakness(team->Settings()); !weak.empty())
        line.text += messages::TeamNote(QString::fromUtf8(weak));
    line.text = catalogue ? files + "    " + line.text : " " + line.text;
    line.tip = QString::fromUtf8(status.why);
    return line;
}
