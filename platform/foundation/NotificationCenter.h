#pragma once
// Notification centres: the default one and private instances (the engine owns one). Delivery is
// synchronous, in registration order, on the posting thread. An observer removed during a
// delivery is not called afterwards; one registered twice is called twice, as on the phone.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

struct Notification {
    std::string name;
    std::any object;
    std::map<std::string, std::any> userInfo;

    // The object as an integer, when it is one (the engine posts its tick counter).
    std::optional<std::int64_t> intObject() const;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Unregisters when destroyed or when remove() is called; safe to outlive the centre.
    class Token {
    public:
        Token() = default;
        Token(Token&&) noexcept;
        Token& operator=(Token&&) noexcept;
        ~Token();
        void remove();
        bool isActive() const;
        struct State;  // the centre's registrations, shared with its tokens

    private:
        friend class NotificationCenter;
        Token(std::weak_ptr<State> center, std::uint64_t id) : center_(std::move(center)), id_(id) {}
        std::weak_ptr<State> center_;
        std::uint64_t id_ = 0;
    };

    // An empty name observes every notification of this centre.
    [[nodiscard]] Token addObserver(std::string name, Handler handler);

    // Selector-style registration by owner: the handler is skipped once the owner is gone, and
    // removeObserver(owner) removes all of its registrations.
    void addObserver(const std::shared_ptr<const void>& owner, std::string name, Handler handler);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);

    void post(const std::string& name, std::any object = {},
              std::map<std::string, std::any> userInfo = {});

    std::size_t observerCount() const;

private:
    std::shared_ptr<Token::State> state_;
};

}  // namespace foundation
