// The local REST server's meeting routes beyond the list: meetings scheduled
// ("/cli/meeting/add") and changed ("/cli/meeting/update") with their repeat
// rules, one meeting's record ("/cli/meeting/detail") and its attendees,
// invited users and chat history ("/cli/meeting/get"); plus "/raw/" pages for
// requests the client composes itself. Thread-safe: one lock over the table.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "conferencepeerconfig.h"
#include "restpeer.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace restpeer {

class RestPeerMeetings {
public:
    RestPeerMeetings(const conferencepeer::ConferencePeerConfig& config, const RestPeerOptions& options);

    // Answers an authorised "/cli/meeting/..." request of `userId` with a
    // reply envelope in `reply`; false for a path it does not serve.
    bool Handle(const std::string& path, const QJsonObject& body, int64_t userId, std::string* reply);
    // True when the table holds (a changed or cancelled copy of) a configured room.
    bool Overrides(uint32_t roomId) const;
    // Appends the table's meetings of list type `type` (1 scheduled, 2 held
    // and ended, 3 recurring).
    void AppendMeetings(int type, QJsonArray& list) const;
    // A state report ("/cli/meeting/start", "join", "stop", "cancel", "refuse",
    // "remove") of `userId` on `roomId`: a start is noted for any known room,
    // so that its stop lists it under the held meetings. True, with the reply,
    // when the room is the table's own (scheduled here or held here); false
    // leaves the answer to the caller.
    bool ChangeState(const std::string& path, uint32_t roomId, int64_t userId, std::string* reply);
    // A meeting added here invites nobody until an invitation names someone:
    // the addresses of an accepted "/cli/meeting/invite" body are kept for
    // such a meeting, once each.
    void NoteInvitation(const QJsonObject& body);
    // Replaces a room's invited users by `count` made-up guests
    // ("guest1@guests.velmora.test"...); 0 puts the accounts back.
    void SetInvitees(uint32_t roomId, int count);
    // Meetings listed from elsewhere (the seeded demo meetings): detail and
    // get find them through `find` after the table's own.
    void SetOtherItems(std::function<bool(uint32_t, QJsonObject*)> find) { m_otherItems = std::move(find); }

    // Rooms with a history of past meetings; their records and get replies
    // come from here.
    void SetRoomHistory(std::vector<RoomHistory> rooms);

    // "/raw/..." pages, any method and content type: "/raw/page" answers an
    // HTML text, "/raw/echo" the request's body as plain text.
    static bool HandleRaw(const httplib::Request& req, httplib::Response& res);

private:
    struct Meeting {
        QJsonObject item;  // as the list and the detail give it
        bool cancelled = false;
    };
    std::string Add(const QJsonObject& body, int64_t userId);
    std::string Update(const QJsonObject& body, int64_t userId);
    // Tells the local IM server (when one is named) to push a meeting notice
    // of `msgType` about the room to the user.
    void TellIm(int msgType, uint32_t roomId, int64_t userId) const;
    std::string Detail(const QJsonObject& body) const;
    std::string Get(const QJsonObject& body) const;
    bool HistoryRecords(const QJsonObject& body, std::string* reply) const;
    bool HistoryGet(const QJsonObject& body, std::string* reply) const;
    // The current item of a room: the table's, else one built from the configuration.
    bool FindItem(uint32_t roomId, QJsonObject* item) const;

    const conferencepeer::ConferencePeerConfig& m_config;
    const RestPeerOptions& m_options;
    mutable std::mutex m_lock;
    std::map<uint32_t, Meeting> m_meetings;
    std::map<uint32_t, QJsonObject> m_running;  // started, not yet stopped
    std::vector<QJsonObject> m_held;            // ended meetings, oldest first
    std::map<uint32_t, int> m_invitees;         // room -> made-up guests
    std::map<uint32_t, QStringList> m_invited;  // added meeting -> invited addresses
    std::function<bool(uint32_t, QJsonObject*)> m_otherItems;
    std::vector<RoomHistory> m_history;
    uint32_t m_nextRoomId = 7001;
    int m_nextNumber = 890001;
};

}  // namespace restpeer
