// Scores to the game's own server: the install registers once for its signing secret, each
// score goes signed (HMAC-SHA-256), and the leaderboard's top and the player's place come back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tb {

class World;
class WebRequest;

struct ServerBoardRow {
    int rank = 0;
    std::int64_t score = 0;
    std::string player;  // the server's tag for the player, never an identifier
    bool you = false;
};
struct ServerBoard {
    std::vector<ServerBoardRow> top;
    std::optional<ServerBoardRow> you;
};

class ServerScores {
  public:
    // `base` is the server's address (the setting gameServicesURL).
    explicit ServerScores(std::string base);
    ~ServerScores();

    // Sends the score once the install holds its secret; a newer score replaces one waiting.
    void submit(World& world, std::int64_t score, const std::string& board);
    // Asks for the board; `done` gets it on the frame loop, or none when it did not come.
    void fetchBoard(World& world, const std::string& board,
                    std::function<void(std::optional<ServerBoard>)> done);
    void cancel();

    bool busy() const;
    // The answer of the last submission (the HTTP status; 0 before one came back).
    long lastStatus() const { return lastStatus_; }

    // The board in the server's answer; none when it is not one.
    static std::optional<ServerBoard> parseBoard(const std::string& text);

  private:
    void pump(World& world);
    void sendPending(World& world);

    std::string base_;
    struct Pending {
        std::int64_t score;
        std::string board;
    };
    std::optional<Pending> pending_;
    std::shared_ptr<WebRequest> registering_, submitting_, boardRequest_;
    std::function<void(std::optional<ServerBoard>)> boardDone_;
    long lastStatus_ = 0;
    bool pumping_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace tb
