// Registration, signed submissions and the board over the web seam, polled on the frame loop.
#include "kits/server_scores.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "kits/hmac_sha256.h"
#include "kits/install_identity.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/web.h"

namespace tb {

namespace {

// The portable HMAC (kits/hmac_sha256), so the browser build signs the same way.
std::string hmacHex(const std::string& key, const std::string& message) {
    return hmacSha256Hex(key, message);
}

// Keeps only ASCII letters, digits, '-' and '_', so the result can go into a query string without
// breaking it. "a/b c" becomes "abc", and a text with none of these characters becomes empty.
std::string urlPart(const std::string& text) {
    // Board ids and install ids are plain; anything else is left out rather than escaped.
    std::string out;
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_')
            out.push_back(c);
    return out;
}

// The limits shared by registrations and score submissions: 20 seconds in all, an answer of at
// most 65536 bytes and no redirects. Setting postBody is what makes the later web().get() call
// carry a body.
WebOptions post(std::string body) {
    WebOptions o;
    o.postBody = std::move(body);
    o.totalTimeoutMs = 20000;
    o.maxBodyBytes = 64 * 1024;
    o.maxRedirects = 0;
    return o;
}

}  // namespace

// Trailing slashes go because each path appended later starts with one; "host//" is kept as
// "host".
ServerScores::ServerScores(std::string base) : base_(std::move(base)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

ServerScores::~ServerScores() {
    cancel();
}

// Counts requests in flight only. A score waiting in pending_ does not make it busy by itself.
bool ServerScores::busy() const {
    return registering_ || submitting_ || boardRequest_;
}

// Drops all three requests without calling the board callback.
void ServerScores::cancel() {
    for (auto* r : {&registering_, &submitting_, &boardRequest_}) {
        if (*r) (*r)->cancel();
        r->reset();
    }
    // A fresh token expires the weak_ptr held by each pump already posted, so those callbacks
    // return without touching this object. The destructor relies on this too.
    life_ = std::make_shared<int>(0);
    pumping_ = false;
}

// The newest call wins, not the highest score: if 250 is waiting behind a registration and 80
// comes in, only 80 is sent, on its own board.
void ServerScores::submit(World& world, std::int64_t score, const std::string& board) {
    pending_ = Pending{score, board};
    sendPending(world);
    pump(world);
}

void ServerScores::sendPending(World& world) {
    // One registration or submission at a time. A score arriving meanwhile stays in pending_, and
    // pump() calls here again once the request is done.
    if (!pending_ || registering_ || submitting_) return;
    Store& store = world.store();
    const std::int64_t now = world.device().nowMicros() / 1000000;
    const std::string id = installId(store, now);
    const std::string secret = store.getString(kInstallSecretKey);
    // Without a secret nothing can be signed, so the install registers first and the score keeps
    // waiting in pending_.
    if (secret.empty()) {
        nlohmann::json body{{"installId", id}, {"firstStart", installFirstStart(store)}};
        registering_ = world.web().get(base_ + "/tipbox/installs", post(body.dump()));
        return;
    }
    nlohmann::json body{{"installId", id},
                        {"leaderboard", pending_->board},
                        {"score", pending_->score},
                        {"at", now}};
    WebOptions o = post(body.dump());
    // The signature covers the exact bytes of the body, so the body must be final before this line
    // and must not be serialized again after it.
    o.headers = {{"X-Tipbox-Signature", hmacHex(secret, *o.postBody)}};
    // Cleared only after the body has been built from it. From here the score lives in the request
    // alone, and a failed submission does not put it back.
    pending_.reset();
    submitting_ = world.web().get(base_ + "/tipbox/scores", std::move(o));
}

void ServerScores::fetchBoard(World& world, const std::string& board,
                              std::function<void(std::optional<ServerBoard>)> done) {
    // A new fetch replaces the one in flight, and the earlier callback is overwritten below
    // without being called.
    if (boardRequest_) boardRequest_->cancel();
    const std::string id = installId(world.store(), world.device().nowMicros() / 1000000);
    WebOptions o;
    o.totalTimeoutMs = 10000;
    o.maxBodyBytes = 64 * 1024;
    boardRequest_ = world.web().get(
        base_ + "/tipbox/leaderboard?board=" + urlPart(board) + "&install=" + id + "&top=5", o);
    boardDone_ = std::move(done);
    pump(world);
}

// Handles whichever requests have finished, then posts itself again while any is in flight. Each
// finished request is moved out of its member first, so that sendPending() and busy() see the slot
// as free.
void ServerScores::pump(World& world) {
    if (registering_ && registering_->done()) {
        auto r = std::move(registering_);
        registering_.reset();
        const WebResponse& res = r->response();
        if (res.outcome == WebOutcome::Success) {
            // Parsing without exceptions: malformed text gives a discarded value, which is not an
            // object and so leaves the secret empty.
            nlohmann::json j = nlohmann::json::parse(res.body, nullptr, false);
            std::string secret = j.is_object() ? j.value("secret", "") : "";
            if (secret.size() == 64) world.store().setString(kInstallSecretKey, secret);
        } else if (res.status == 409) {
            // The id is another's (or ours, with the secret lost): start again as a new install.
            renewInstallId(world.store(), world.device().nowMicros() / 1000000);
        }
        // Registration starts only when no secret is stored, so an empty one here means it failed.
        // Dropping the score keeps the sendPending() below from registering again at once, over
        // and over.
        if (world.store().getString(kInstallSecretKey).empty()) {
            world.log().info("scores: the install is not registered with the server yet");
            pending_.reset();  // the next report tries again
        }
        sendPending(world);
    }
    if (submitting_ && submitting_->done()) {
        auto r = std::move(submitting_);
        submitting_.reset();
        lastStatus_ = r->response().status;
        if (r->response().outcome != WebOutcome::Success)
            world.log().info("scores: the server did not take the score (HTTP " +
                             std::to_string(lastStatus_) + ")");
        // Sends the score that came in while this one was on its way, if there is one.
        sendPending(world);
    }
    if (boardRequest_ && boardRequest_->done()) {
        auto r = std::move(boardRequest_);
        boardRequest_.reset();
        // Taken out before the call, so a callback that starts another fetch can store its own
        // without it being cleared here.
        auto done = std::move(boardDone_);
        boardDone_ = nullptr;
        std::optional<ServerBoard> board;
        if (r->response().outcome == WebOutcome::Success) board = parseBoard(r->response().body);
        if (done) done(std::move(board));
    }
    if (busy()) {
        std::weak_ptr<int> life = life_;
        World* w = &world;
        world.post([this, life, w] {
            if (life.lock()) pump(*w);
        });
    }
}

std::optional<ServerBoard> ServerScores::parseBoard(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto row = [](const nlohmann::json& r) -> std::optional<ServerBoardRow> {
        if (!r.is_object()) return std::nullopt;
        auto rank = r.find("rank"), score = r.find("score"), player = r.find("player");
        if (rank == r.end() || score == r.end() || player == r.end() ||
            !rank->is_number_integer() || !score->is_number_integer() || !player->is_string())
            return std::nullopt;
        ServerBoardRow out;
        // Clamped before narrowing to int: -3 becomes 0 and 5000000000 becomes 1073741824.
        out.rank =
            static_cast<int>(std::clamp<std::int64_t>(rank->get<std::int64_t>(), 0, 1 << 30));
        out.score = score->get<std::int64_t>();
        out.player = player->get<std::string>().substr(0, 16);
        auto you = r.find("you");
        out.you = you != r.end() && you->is_boolean() && you->get<bool>();
        return out;
    };
    ServerBoard b;
    auto top = j.find("top");
    // The "top" array is what makes an answer a board. An empty array still gives a board with no
    // rows.
    if (top == j.end() || !top->is_array()) return std::nullopt;
    // Malformed rows are skipped without failing the board, and rows past the tenth good one are
    // ignored.
    for (const auto& r : *top)
        if (auto x = row(r); x && b.top.size() < 10) b.top.push_back(*x);
    // A missing, null or malformed "you" leaves the player's place empty while the top rows still
    // stand.
    if (auto you = j.find("you"); you != j.end()) b.you = row(*you);
    return b;
}

}  // namespace tb
