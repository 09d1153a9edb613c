#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace pelto {

// One way of providing a capability on this desktop, as found when it was tried.
struct CapabilityRung {
    QString name;
    bool works = false;
    // Why it works, or why it does not.
    QString detail;
    // What the user can do to make it work; empty when there is nothing to do.
    QString fix;
    // Always works, but leaves the work to the user (copying instead of typing, binding a key
    // by hand): the capability itself is missing.
    bool lastResort = false;

    friend bool operator==(const CapabilityRung&, const CapabilityRung&) = default;
};

// A capability and the ways to provide it, best first: the first that works is the one in use.
struct Capability {
    QString name;
    std::vector<CapabilityRung> rungs;

    // Nothing when no rung works.
    const CapabilityRung* inUse() const;

    friend bool operator==(const Capability&, const Capability&) = default;
};

// What this session can do for the palette: which way each capability goes, and why the better
// ways do not. Some rungs are only known after the desktop answers (a portal session), so the
// report can change after start-up; `changed` says so.
class SessionCapabilities final : public QObject {
    Q_OBJECT
public:
    // The capabilities by the names the report uses.
    static inline const QString shortcut = QStringLiteral("shortcut");
    static inline const QString palette = QStringLiteral("palette");
    static inline const QString clipboard = QStringLiteral("clipboard");
    static inline const QString typing = QStringLiteral("typing");
    static inline const QString restore = QStringLiteral("restore");

    // The last typing rung: the value goes on the clipboard and the user pastes it.
    static CapabilityRung copyOnly();

    explicit SessionCapabilities(QObject* parent = nullptr)
        : QObject(parent) {}

    // "X11 (:1)", "Wayland (wayland-1, sway)".
    const QString& session() const { return session_; }
    void setSession(QString session);

    const std::vector<Capability>& capabilities() const { return capabilities_; }
    const Capability* find(QStringView name) const;
    // Adds the capability, or replaces the one of the same name, keeping the order of first
    // appearance.
    void set(Capability capability);

    // Probes still waiting for the desktop's answer.
    int pendingProbes() const { return pendingProbes_; }
    void beginProbe() { ++pendingProbes_; }
    void endProbe();

    // A value can be typed into another application and a key press opens the palette.
    bool canTypeAndOpenByShortcut() const;

    // One line per capability, in the order a value goes: its name and the way in use, with
    // the reasons the better ways do not work.
    std::vector<std::pair<QString, QString>> summary() const;

    // The report as plain text: one block per capability, the rung in use first marked, each
    // rung that does not work with its reason and fix.
    QString text() const;

    // The capabilities as one line of JSON, and back (nothing when it is not such a line).
    QByteArray toJson() const;
    static std::optional<std::vector<Capability>> fromJson(const QByteArray& json);
    // Takes each capability that another report (a running Pelto's) provides while this one does
    // not, or only as a last resort: what a running Pelto was granted (a consent given to it) is
    // what this session can do. Each taken rung in use says where it comes from.
    void adopt(const std::vector<Capability>& running);

signals:
    void changed();
    // Every probe has answered.
    void settled();

private:
    std::vector<const Capability*> ordered() const;

    QString session_;
    std::vector<Capability> capabilities_;
    int pendingProbes_ = 0;
};

} // namespace pelto
