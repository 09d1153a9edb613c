#include "SessionCapabilities.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace pelto {

const CapabilityRung* Capability::inUse() const {
    const auto found = std::find_if(rungs.begin(), rungs.end(),
                                    [](const CapabilityRung& rung) { return rung.works; });
    return found == rungs.end() ? nullptr : &*found;
}

// Emits changed() even for an equal text, unlike set(), which stays silent when nothing differs.
void SessionCapabilities::setSession(QString session) {
    session_ = std::move(session);
    emit changed();
}

const Capability* SessionCapabilities::find(QStringView name) const {
    const auto found = std::find_if(capabilities_.begin(), capabilities_.end(),
                                    [name](const Capability& entry) { return entry.name == name; });
    return found == capabilities_.end() ? nullptr : &*found;
}

void SessionCapabilities::set(Capability capability) {
    const auto found = std::find_if(
        capabilities_.begin(), capabilities_.end(),
        [&capability](const Capability& entry) { return entry.name == capability.name; });
    if (found != capabilities_.end()) {
        // Comparing the rungs too keeps a repeated, identical report from waking the listeners of
        // changed().
        if (*found == capability) {
            return;
        }
        *found = std::move(capability);
    } else {
        capabilities_.push_back(std::move(capability));
    }
    emit changed();
}

void SessionCapabilities::endProbe() {
    // With two probes open, the first call goes from 2 to 1 silently and the second reaches 0 and
    // emits settled(). A further call finds 0 and is ignored, so the count cannot go negative.
    if (pendingProbes_ > 0 && --pendingProbes_ == 0) {
        emit settled();
    }
}

CapabilityRung SessionCapabilities::copyOnly() {
    return {QStringLiteral("copy only"),
            true,
            QStringLiteral("the value is put on the clipboard; paste it with Ctrl+V"),
            {},
            true};
}

bool SessionCapabilities::canTypeAndOpenByShortcut() const {
    const auto provided = [this](QStringView name) {
        const Capability* capability = find(name);
        const CapabilityRung* rung = capability ? capability->inUse() : nullptr;
        // A last resort counts as missing: with "copy only" in use for typing the answer is false,
        // as it is when the capability was not reported or no rung works.
        return rung && !rung->lastResort;
    };
    return provided(typing) && provided(shortcut);
}

std::vector<const Capability*> SessionCapabilities::ordered() const {
    // In the order a value goes: the key, the palette, the clipboard, the paste, the restore.
    std::vector<const Capability*> ordered;
    for (const QString& name : {shortcut, palette, clipboard, typing, restore}) {
        if (const Capability* capability = find(name)) {
            ordered.push_back(capability);
        }
    }
    for (const Capability& capability : capabilities_) {
        // Compares addresses, not names, which works because both sides point into capabilities_.
        // Capabilities outside the five known names follow in the order they were first set.
        if (std::find(ordered.begin(), ordered.end(), &capability) == ordered.end()) {
            ordered.push_back(&capability);
        }
    }
    return ordered;
}

std::vector<std::pair<QString, QString>> SessionCapabilities::summary() const {
    std::vector<std::pair<QString, QString>> lines;
    for (const Capability* capability : ordered()) {
        const CapabilityRung* used = capability->inUse();
        QString value = used ? used->name : QStringLiteral("not available");
        QStringList failed;
        for (const CapabilityRung& rung : capability->rungs) {
            // Only the rungs better than the one in use are explained: if A fails and B works, the
            // value is "B (not A: reason)". With no working rung, used is null and matches
            // nothing, so each rung is listed after "not available".
            if (&rung == used) {
                break;
            }
            failed.push_back(rung.name + QStringLiteral(": ") + rung.detail);
        }
        if (!failed.isEmpty()) {
            value +=
                QStringLiteral(" (not ") + failed.join(QStringLiteral("; not ")) + QLatin1Char(')');
        }
        QString label = capability->name;
        label[0] = label[0].toUpper();
        lines.emplace_back(label, value);
    }
    return lines;
}

QString SessionCapabilities::text() const {
    QString out = QStringLiteral("Session: %1\n").arg(session_);
    for (const Capability* entry : ordered()) {
        const Capability& capability = *entry;
        const CapabilityRung* used = capability.inUse();
        out += QStringLiteral("\n%1: %2\n")
                   .arg(capability.name, used ? used->name : QStringLiteral("not available"));
        for (const CapabilityRung& rung : capability.rungs) {
            // "*" marks the rung in use, "+" one that works but is outranked, "-" one that does
            // not work; only the last kind shows its fix.
            const QString mark = &rung == used ? QStringLiteral("  * ")
                                 : rung.works  ? QStringLiteral("  + ")
                                               : QStringLiteral("  - ");
            out += mark + rung.name;
            if (!rung.detail.isEmpty()) {
                out += QStringLiteral(": ") + rung.detail;
            }
            out += QLatin1Char('\n');
            if (!rung.works && !rung.fix.isEmpty()) {
                out += QStringLiteral("      fix: ") + rung.fix + QLatin1Char('\n');
            }
        }
    }
    return out;
}

QByteArray SessionCapabilities::toJson() const {
    QJsonArray capabilities;
    for (const Capability& capability : capabilities_) {
        QJsonArray rungs;
        for (const CapabilityRung& rung : capability.rungs) {
            rungs.append(QJsonObject{{QStringLiteral("name"), rung.name},
                                     {QStringLiteral("works"), rung.works},
                                     {QStringLiteral("detail"), rung.detail},
                                     {QStringLiteral("fix"), rung.fix},
                                     {QStringLiteral("lastResort"), rung.lastResort}});
        }
        capabilities.append(QJsonObject{{QStringLiteral("name"), capability.name},
                                        {QStringLiteral("rungs"), rungs}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("capabilities"), capabilities}})
        .toJson(QJsonDocument::Compact);
}

std::optional<std::vector<Capability>> SessionCapabilities::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonValue listed = document.object().value(QLatin1String("capabilities"));
    if (!listed.isArray()) {
        return std::nullopt;
    }
    std::vector<Capability> capabilities;
    for (const QJsonValue& entry : listed.toArray()) {
        Capability capability{entry[QLatin1String("name")].toString(), {}};
        for (const QJsonValue& rung : entry[QLatin1String("rungs")].toArray()) {
            capability.rungs.push_back(
                {rung[QLatin1String("name")].toString(), rung[QLatin1String("works")].toBool(),
                 rung[QLatin1String("detail")].toString(), rung[QLatin1String("fix")].toString(),
                 rung[QLatin1String("lastResort")].toBool()});
        }
        if (capability.name.isEmpty()) {
            return std::nullopt;
        }
        capabilities.push_back(std::move(capability));
    }
    return capabilities;
}

void SessionCapabilities::adopt(const std::vector<Capability>& running) {
    const auto provides = [](const Capability* capability) {
        const CapabilityRung* rung = capability ? capability->inUse() : nullptr;
        return rung && !rung->lastResort;
    };
    for (const Capability& theirs : running) {
        if (provides(find(theirs.name)) || !provides(&theirs)) {
            continue;
        }
        Capability taken = theirs;
        for (CapabilityRung& rung : taken.rungs) {
            if (&rung == taken.inUse()) {
                rung.detail += QStringLiteral(" (in the running Pelto)");
                break;
            }
        }
        set(std::move(taken));
    }
}

} // namespace pelto
