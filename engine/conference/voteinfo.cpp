/*
 * Runs a vote through its life: a definition is built or loaded from an XML file, StartVote resets
 * the tally and takes the start time, ballots are added until StopVote, and another copy can take
 * over the result through UpdateVoteResult. Questions and options are addressed by their index, in
 * ballots as well as in the tally, so the order of Items must not change while a vote runs. The
 * file carries the definition only; counts, voters and start time live in memory. The tick source
 * and the id counter are shared by all votes of the process.
 */
#include "conference/voteinfo.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/textconv.h"
#include "base/xmlhelpers.h"
#include "base/xmlparse.h"
#include "platform/threadmsg.h"

DWORD CVoteInfo::m_dwVoteIDBase = 1;

namespace {

CVoteInfo::TickSource g_tick = nullptr;

DWORD Tick() { return g_tick ? g_tick() : platform::GetTickCount(); }

// Texts of the vote file are read into buffers of this many UTF-16 units.
constexpr int kFileTextUnits = 260;
// A vote file larger than this is not one this program wrote.
constexpr size_t kMaxVoteFileBytes = 16u << 20;

// The output changes only after a successful read, so a caller's earlier text survives a missing
// element.
bool ReadFileText(const TiXmlElement* parent, const char* name, std::u16string& out) {
    char16_t buffer[kFileTextUnits];
    if (!XmlGetTextW(parent, name, buffer, kFileTextUnits)) return false;
    out = buffer;
    return true;
}

// The text of one element (its first child node), converted like the named
// readers do.
bool ReadOwnText(const TiXmlElement* element, std::u16string& out) {
    // An element without content has no child node, so an empty option counts as unreadable and
    // Load leaves it out.
    const TiXmlNode* node = element->FirstChild();
    if (!node || !node->Value()) return false;
    char16_t buffer[kFileTextUnits];
    if (!Utf8ToWide(node->Value(), buffer, kFileTextUnits)) return false;
    out = buffer;
    return true;
}

// Reads 64 bits and keeps the low 32, so 4000000000 survives as an unsigned id. Text without a
// leading number gives 0.
DWORD ParseId(const char* text) {
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    return static_cast<DWORD>(static_cast<unsigned long long>(value));
}

// Paths go through a 260-byte buffer; one that does not fit becomes empty.
std::string FilePath(const char16_t* path) {
    char buffer[MAX_PATH];
    if (!WideToAnsi(path, buffer, MAX_PATH)) return std::string();
    return std::string(buffer);
}

}  // namespace

// Every vote built this way uses up an id, even one whose id Load then replaces.
CVoteInfo::CVoteInfo() : ID(GenerateVoteID()) {}

CVoteInfo::~CVoteInfo() = default;

// Only the low 16 bits of tick plus thread id survive the shift. With tick 1000, thread 24 and
// counter 5 the id is 1024 * 65536 + 5 = 67108869. The growing counter keeps ids apart that one
// thread makes within the same millisecond.
DWORD CVoteInfo::GenerateVoteID() {
    DWORD id = ((Tick() + platform::CurrentThreadId()) << 16) + m_dwVoteIDBase;
    ++m_dwVoteIDBase;
    return id;
}

void CVoteInfo::SetTickSource(TickSource tick) { g_tick = tick; }

// Starts from an empty tally each time; the questions and option texts stay, so one definition can
// be voted on again.
void CVoteInfo::StartVote() {
    StartTick = Tick();
    Voting = 1;
    VotedUsers.clear();
    GiveupUsers.clear();
    VotedCount = 0;
    GiveupCount = 0;
    for (VoteItem& item : Items) {
        for (VoteOption& option : item.Options) {
            option.Count = 0;
            option.Selected = 0;
        }
        item.Answers.clear();
    }
}

void CVoteInfo::StopVote() { Voting = 0; }

int CVoteInfo::IsVoting() const { return Voting; }

DWORD CVoteInfo::GetVoteRemainSecond() const {
    if (!Voting) return 0;
    // The unsigned difference stays right when the tick wraps: from 0xFFFFFF00 to 0x00000100 is
    // 512 ms. With a Duration of 15 the total is 900, and after 30500 ms there are 870 seconds
    // left. Reaching 0 does not end the vote; Voting stays set until StopVote.
    DWORD elapsed = static_cast<DWORD>(Tick() - StartTick) / 1000u;
    DWORD total = static_cast<DWORD>(Duration) * 60u;
    return elapsed < total ? total - elapsed : 0;
}

void CVoteInfo::AddVoteResult(DWORD userId, int giveUp, const std::list<VoteItemResult>& ballot) {
    std::list<DWORD>& users = giveUp ? GiveupUsers : VotedUsers;
    if (std::find(users.begin(), users.end(), userId) != users.end()) return;
    users.push_back(userId);
    if (!giveUp) {
        for (const VoteItemResult& result : ballot) {
            // An unknown item is skipped and the rest of the ballot still counts.
            if (result.Item < 0 || result.Item >= static_cast<int>(Items.size())) continue;
            VoteItem& item = Items[result.Item];
            // A ballot that names the same item twice counts for its first entry only.
            if (item.Answers.count(userId)) continue;
            item.Answers[userId] = result.Sel;
            // Answers keeps the choice as received, but only indexes that exist raise a count.
            for (int sel : result.Sel) {
                if (sel >= 0 && sel < static_cast<int>(item.Options.size())) ++item.Options[sel].Count;
            }
        }
    }
    if (giveUp)
        ++GiveupCount;
    else
        ++VotedCount;
}

// Stricter than AddVoteResult: the first unknown item ends the whole pass, and an unknown option
// ends its item. Marks are only added here; StartVote removes them.
void CVoteInfo::UpdateLocalResult(const std::list<VoteItemResult>& ballot) {
    for (const VoteItemResult& result : ballot) {
        if (result.Item < 0 || result.Item >= static_cast<int>(Items.size())) return;
        VoteItem& item = Items[result.Item];
        for (int sel : result.Sel) {
            if (sel < 0 || sel >= static_cast<int>(item.Options.size())) break;
            item.Options[sel].Selected = 1;
        }
    }
}

// Selected is left alone because it belongs to the local participant, not to the sender. The lists
// do not grow: with 3 items here and 2 there, the third keeps its old values.
void CVoteInfo::UpdateVoteResult(const CVoteInfo& other) {
    GiveupCount = other.GiveupCount;
    VotedCount = other.VotedCount;
    VotedUsers = other.VotedUsers;
    GiveupUsers = other.GiveupUsers;
    size_t items = std::min(Items.size(), other.Items.size());
    for (size_t i = 0; i < items; ++i) {
        VoteItem& mine = Items[i];
        const VoteItem& theirs = other.Items[i];
        mine.Content = theirs.Content;
        mine.Type = theirs.Type;
        mine.Answers = theirs.Answers;
        size_t options = std::min(mine.Options.size(), theirs.Options.size());
        for (size_t j = 0; j < options; ++j) {
            mine.Options[j].Text = theirs.Options[j].Text;
            mine.Options[j].Count = theirs.Options[j].Count;
        }
    }
}

DWORD CVoteInfo::GetVotedUserCount() const { return VotedCount; }
DWORD CVoteInfo::GetGiveupUserCount() const { return GiveupCount; }
void CVoteInfo::SetVotedUserCount(DWORD count) { VotedCount = count; }
void CVoteInfo::SetGiveupUserCount(DWORD count) { GiveupCount = count; }

void CVoteInfo::UpdateItem(int index, const VoteItem& item) {
    if (index >= 0 && index < static_cast<int>(Items.size())) Items[index] = item;
}

// Tells whether a question with exactly this text exists; the 1 is not an index.
int CVoteInfo::FindItem(const char16_t* content) const {
    if (!content) return 0;
    for (const VoteItem& item : Items) {
        if (item.Content == content) return 1;
    }
    return 0;
}

int CVoteInfo::FindItem(int index, VoteItem& out) const {
    if (index < 0 || index >= static_cast<int>(Items.size())) return 0;
    out = Items[index];
    return 1;
}

void CVoteInfo::DeleteItem(int index) {
    if (index >= 0 && index < static_cast<int>(Items.size())) Items.erase(Items.begin() + index);
}

int CVoteInfo::Save(const char16_t* path) const {
    if (!path) return 0;
    TiXmlDocument doc;
    doc.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
    // TinyXML inserts a copy and returns it, so children must go to the returned node. For the
    // same reason each item element below is filled before it is inserted.
    TiXmlNode* node = doc.InsertEndChild(TiXmlElement("Vote"));
    TiXmlElement* vote = node ? node->ToElement() : nullptr;
    if (!vote) return 0;
    char id[16];
    std::snprintf(id, sizeof id, "%u", static_cast<unsigned>(ID));
    XmlAddTextA(vote, "ID", id);
    XmlAddTextW(vote, "Name", Name.c_str());
    XmlAddTextW(vote, "Desc", Desc.c_str());
    XmlAddTextInt(vote, "Duration", Duration);
    XmlAddTextInt(vote, "RememName", RememName);
    for (const VoteItem& item : Items) {
        TiXmlElement itemElement("VoteItem");
        XmlAddTextInt(&itemElement, "Type", item.Type);
        XmlAddTextW(&itemElement, "Content", item.Content.c_str());
        for (const VoteOption& option : item.Options) XmlAddTextW(&itemElement, "Option", option.Text.c_str());
        vote->InsertEndChild(itemElement);
    }
    std::string file = FilePath(path);
    if (file.empty()) return 0;
    return doc.SaveFile(file.c_str()) ? 1 : 0;
}

// ID, Name, Duration and RememName must be present, while Desc may be missing. The tally is not
// touched, so call StartVote before counting ballots.
int CVoteInfo::Load(const char16_t* path) {
    if (!path) return 0;
    std::string file = FilePath(path);
    if (file.empty()) return 0;
    TiXmlDocument doc;
    if (!XmlLoadDocument(doc, file, kMaxVoteFileBytes)) return 0;
    const TiXmlElement* vote = doc.FirstChildElement("Vote");
    if (!vote) return 0;

    // The id is written unsigned; most ids are 2^31 or above, which a signed
    // reading would clamp.
    const char* idText = XmlGetText(vote, "ID");
    if (!idText) return 0;
    ID = ParseId(idText);
    int value = 0;
    if (!ReadFileText(vote, "Name", Name)) return 0;
    if (!XmlGetTextInt(vote, "Duration", &value)) return 0;
    Duration = value;
    if (!XmlGetTextInt(vote, "RememName", &value)) return 0;
    RememName = value;
    std::u16string desc;
    if (ReadFileText(vote, "Desc", desc)) Desc = desc;

    Items.clear();
    // A question without type, content or a readable option is dropped and the others are kept;
    // the load fails only when no question is left.
    for (const TiXmlElement* element = vote->FirstChildElement("VoteItem"); element;
         element = element->NextSiblingElement("VoteItem")) {
        VoteItem item;
        if (!XmlGetTextInt(element, "Type", &item.Type)) continue;
        if (!ReadFileText(element, "Content", item.Content)) continue;
        for (const TiXmlElement* option = element->FirstChildElement("Option"); option;
             option = option->NextSiblingElement("Option")) {
            VoteOption entry;
            if (ReadOwnText(option, entry.Text)) item.Options.push_back(entry);
        }
        if (!item.Options.empty()) Items.push_back(item);
    }
    return Items.empty() ? 0 : 1;
}
