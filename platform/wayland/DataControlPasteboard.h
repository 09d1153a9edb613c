#pragma once

#include "engine/Expected.h"
#include "platform/Pasteboard.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct zwlr_data_control_device_v1;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

namespace pelto {

class WaylandConnection;

// The clipboard through wlroots data control (zwlr_data_control_manager_v1: sway and other
// wlroots compositors, KWin), which needs no focused window or input serial.
//
// On Wayland the data lives in its owner: what we set is served from this object, to every
// reader, until somebody else replaces it. Reads ask the owner through pipes and never wait past
// their deadline, while our own content is answered from memory. Creating one makes the process
// ignore SIGPIPE: a reader that closes its pipe early must not end it.
class DataControlPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT
public:
    static Expected<std::unique_ptr<DataControlPasteboard>, std::string>
    create(std::shared_ptr<WaylandConnection> connection);
    ~DataControlPasteboard() override;

    void clear() override;
    bool setContent(const PasteboardContent& content) override;
    PasteboardContent content() const override;
    void readContent(std::chrono::milliseconds deadline,
                     std::function<void(std::optional<PasteboardContent>)> done) const override;
    std::optional<QString> text() const override;
    std::uint64_t changeCount() const override { return changeCount_; }
    std::optional<std::uint64_t> fetchCount() const override { return fetchCount_; }

    // Of the types an owner offers, those worth saving: MIME types ("type/subtype"), without
    // the X selection's meta targets (TARGETS, TIMESTAMP, MULTIPLE, SAVE_TARGETS, DELETE, …),
    // which XWayland bridges pass on and whose reads some never complete. In the owner's order.
    static std::vector<std::string> savedTypes(const std::vector<std::string>& offered);

private:
    struct Offer;
    struct Events;
    class Transfer;

    DataControlPasteboard(std::shared_ptr<WaylandConnection> connection,
                          zwlr_data_control_manager_v1* manager);
    bool replaceWith(zwlr_data_control_source_v1* source);
    void selectionChanged(zwlr_data_control_offer_v1* offer);
    void serve(zwlr_data_control_source_v1* source, const char* mimeType, int fd);
    void sourceCancelled(zwlr_data_control_source_v1* source);
    struct Read {
        // The types the owner finished by the deadline, in the order asked for.
        std::vector<std::pair<std::string, QByteArray>> formats;
        bool complete = true;
    };
    // The current selection's data in these types, all at once, each on a pipe of its own, so a
    // type whose read never ends costs only itself; not complete when the owner has not
    // finished them all by the deadline.
    Read readOffer(const std::vector<std::string>& types, std::chrono::milliseconds deadline) const;
    // The saved types (savedTypes) that arrived by the deadline; nothing when types were offered
    // and none of them arrived (a stopped owner).
    std::optional<PasteboardContent> readAll(std::chrono::milliseconds deadline) const;
    bool ownsSelection() const { return ownSource_ != nullptr; }

    std::shared_ptr<WaylandConnection> connection_;
    zwlr_data_control_manager_v1* manager_;
    zwlr_data_control_device_v1* device_ = nullptr;
    // Offers announced (their MIME types arriving first) and in use: the clipboard's, the primary
    // selection's.
    std::map<zwlr_data_control_offer_v1*, std::unique_ptr<Offer>> offers_;
    zwlr_data_control_offer_v1* selection_ = nullptr;
    zwlr_data_control_offer_v1* primarySelection_ = nullptr;
    // Our sources still alive, with the content each serves; ownSource_ is the one set last,
    // until it is replaced.
    std::map<zwlr_data_control_source_v1*, PasteboardContent> sources_;
    zwlr_data_control_source_v1* ownSource_ = nullptr;
    std::map<int, std::unique_ptr<Transfer>> transfers_;
    int nextTransfer_ = 0;
    std::uint64_t changeCount_ = 0;
    std::uint64_t fetchCount_ = 0;
    bool replacing_ = false;
};

} // namespace pelto
