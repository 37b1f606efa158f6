#pragma once
// The one way pages move values between their members and their controls. Values are
// registered once, in the page's exchange order; Show writes every member into its control,
// Read reads every control back into its member and stops at the first box that does not hold an
// integer. Control notifications reach the page's handlers only while no exchange runs, so
// showing values never triggers a change handler.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

class QWidget;

namespace vud {

class UserPrompts;

inline constexpr char kIntegerPrompt[] = "정수를 입력하십시오.";

// The integer rules of the exchange: only the first 31 characters count; blanks and tabs are
// allowed before and after; an optional sign; decimal digits; values beyond 32 bits are clamped.
// A zero is accepted only when written with a leading digit ("0", "00"), so "+0", "-0" and a lone
// sign are refused, as are empty text and anything else after the number.
std::optional<std::int32_t> ParseExchangeInt(const QString& text);
// "%d".
QString FormatExchangeInt(std::int32_t value);

class PageExchange {
public:
    PageExchange(QWidget& page, UserPrompts& prompts);
    PageExchange(const PageExchange&) = delete;
    PageExchange& operator=(const PageExchange&) = delete;

    // Registration, in exchange order. The control is found on the page by its control ID; a
    // text value may live in an edit box, a static text or a group box.
    void Int(int controlId, std::int32_t* member);
    void Text(int controlId, QString* member);

    // Members -> controls.
    void Show();
    // Controls -> members. At a box that is not an integer: the prompt, focus on that box with its
    // text selected, and false; that member and all later ones keep their values.
    bool Read();
    bool Running() const { return running_; }

    // Connects a control's notification to a handler that runs only outside an exchange.
    // Edit boxes: text changed; lists: a selection made by the user; buttons: clicked.
    void OnTextChanged(int controlId, std::function<void()> handler);
    void OnSelection(int controlId, std::function<void()> handler);
    void OnClicked(int controlId, std::function<void()> handler);

private:
    struct Item {
        QWidget* control;
        std::int32_t* intMember;  // null for text
        QString* textMember;      // null for integers
    };
    QWidget* Control(int controlId) const;
    std::function<void()> Guarded(std::function<void()> handler);

    QWidget& page_;
    UserPrompts& prompts_;
    std::vector<Item> items_;
    bool running_ = false;
};

}  // namespace vud
