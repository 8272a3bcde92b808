/*
 * Gives tests a ready form whose log shows, in order, which control a mouse event, a click or a
 * key reached. The constructor lays out the controls and hangs handlers on them that append to one
 * shared log; a test then feeds input and compares what take() returns.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/headless/headless_app.h"

namespace kestavo::testing {

// A small form with overlapping controls, logging the events they receive.
struct TestForm : forms::Form {
    explicit TestForm(forms::Application& app) : forms::Form(app, "TestForm") {
        Move(0, 0, 3000, 3000);
        box.Move(0, 0, 3000, 3000);
        front.Move(0, 0, 1500, 1500);
        // front and back share the square from 750 to 1500 both ways; the button, from 1200 to
        // 1800, lies over part of each.
        back.Move(750, 750, 1500, 1500);
        hidden.Move(0, 0, 3000, 3000);
        hidden.Visible(false);
        text.Move(2000, 2000, 600, 300);
        button.Move(1200, 1200, 600, 600);  // windowed: above both images
        button.Default(true);
        text.TabIndex(1);
        button.TabIndex(2);
        for (forms::Control* c : std::initializer_list<forms::Control*>{&hidden, &front, &button, &back, &text}) {
            box.add(*c);
            // The handlers keep pointers to this form and its controls, so the form must stay
            // where it was built.
            c->onMouseMove = [this, c](std::int16_t b, std::int16_t, float x, float y) {
                log.push_back("move " + c->name() + " " + std::to_string(b) + " " + std::to_string(int(x)) + "," +
                              std::to_string(int(y)));
            };
            c->onMouseDown = [this, c](std::int16_t b, std::int16_t, float, float) {
                log.push_back("down " + c->name() + " " + std::to_string(b));
            };
            c->onClick = [this, c] { log.push_back("click " + c->name()); };
        }
        box.onMouseMove = [this](std::int16_t, std::int16_t, float, float) { log.push_back("move box"); };
        add(box);
        onKeyDown = [this](std::int16_t& key, std::int16_t) { log.push_back("form key " + std::to_string(key)); };
        KeyPreview(true);
    }

    // Empties the log as it reads it, so that the next call returns only what came since.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    forms::PictureBox box{"box"};
    forms::Image hidden{"hidden"};
    forms::Image front{"front"};
    forms::CommandButton button{"button"};
    forms::Image back{"back"};
    forms::TextBox text{"text"};
    std::vector<std::string> log;
};

}  // namespace kestavo::testing
