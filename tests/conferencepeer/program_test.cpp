// peer_conference as a process: prints its port and its media server's,
// serves, names the media server in the room log-in reply, ends cleanly on
// end of input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "participant.h"

namespace {

TEST(PeerConferenceProgram, PrintsItsPortAndServesTheDemoConfiguration) {
    int in[2];
    int out[2];
    ASSERT_EQ(0, pipe(in));
    ASSERT_EQ(0, pipe(out));
    const std::string program = std::string(VELMORA_BIN_DIR) + "/peer_conference";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execl(program.c_str(), program.c_str(), "--port", "0", "--config", VELMORA_DEMO_CONFIG,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[64] = {};
    unsigned port = 0;
    const bool printed = fgets(line, sizeof line, lines) && std::sscanf(line, "PORT %u", &port) == 1;
    char mediaLine[64] = {};
    unsigned mediaPort = 0;
    const bool mediaPrinted =
        printed && fgets(mediaLine, sizeof mediaLine, lines) && std::sscanf(mediaLine, "MEDIAPORT %u", &mediaPort) == 1;
    EXPECT_TRUE(mediaPrinted) << mediaLine;

    if (printed) {
        IComponentFactory* host = MakeHost();
        {
            Participant p(host);
            ASSERT_TRUE(p.Connect("TCP:127.0.0.1:" + std::to_string(port), 20));
            const RoomInfo room = p.Grant("alice", "alice-demo", false, 880001);
            EXPECT_EQ(1001u, room.RoomUserID);
            ASSERT_EQ(1u, room.Servers.size());
            p.Take();
            p.EnterRoom(room, "");
            ASSERT_TRUE(p.WaitCalls(1));
            const std::string reply = p.Take().front();
            EXPECT_EQ(0u, reply.find("OnEnterRoomRep(0,"));
            EXPECT_NE(std::string::npos, reply.find("/'MEDIA:127.0.0.1:" + std::to_string(mediaPort) + "'/")) << reply;
        }
        host->Release();
    }
    if (!printed) kill(pid, SIGTERM);
    close(in[1]);  // end of input ends the server
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(!printed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    fclose(lines);
    EXPECT_TRUE(printed) << line;
    EXPECT_NE(0u, port);
}

}  // namespace
