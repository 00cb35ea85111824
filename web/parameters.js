// The pages' URL parameters, checked before anything starts, and the start
// itself: both pages (the player and dos.html) read theirs through
// readParameters, say what is wrong in their error line and start through
// their start form.
//
// A value is looked up among the table's own keys only, so that a name of
// JavaScript's built-in object members (toString, __proto__, constructor)
// is as unknown as any other; a parameter given twice is refused, since only
// one of its values could count.

// A parameter of a page: `choices` (an object whose own keys are the values
// it takes), `check` (a function returning the value it stands for, or
// throwing an Error that says what is wrong) or `flag` (no value).
//   readParameters(location.search, { adapter: { choices: ADAPTERS, default: "vga" }, autostart: { flag: true } })
// Returns an object with every parameter: the value given, the default when
// it is absent (undefined without one; false for a flag).
export function readParameters(search, spec) {
    const query = new URLSearchParams(search);
    const names = Object.keys(spec);
    const given = new Map();
    for (const [name, value] of query) {
        if (!Object.hasOwn(spec, name)) {
            throw new Error(`Unknown parameter "${name}" (known: ${names.join(", ")}).`);
        }
        if (given.has(name)) throw new Error(`The parameter "${name}" is given more than once.`);
        given.set(name, value);
    }
    const values = {};
    for (const name of names) {
        const rule = spec[name];
        if (!given.has(name)) {
            values[name] = rule.flag ? false : rule.default;
            continue;
        }
        const value = given.get(name);
        if (rule.flag) {
            if (value !== "") throw new Error(`The parameter "${name}" takes no value (given "${value}").`);
            values[name] = true;
        } else if (rule.choices) {
            if (!Object.hasOwn(rule.choices, value)) {
                throw new Error(`Unknown ${rule.what ?? name} "${value}" (known: ${Object.keys(rule.choices).join(", ")}).`);
            }
            values[name] = value;
        } else {
            values[name] = rule.check(value);
        }
    }
    return values;
}

// A table for `choices`: its own keys and nothing inherited.
export function choices(entries) {
    return Object.freeze(Object.assign(Object.create(null), entries));
}

// The page's error line, in place of the start form.
export function showError(message) {
    document.getElementById("start").hidden = true;
    const line = document.getElementById("error");
    line.textContent = message;
    line.hidden = false;
    console.warn(message);
}

// The page's parameters, read(location.search), or null once the error line
// says what is wrong with them.
export function pageParameters(read) {
    try {
        return read(location.search);
    } catch (error) {
        showError(error.message);
        return null;
    }
}

// Calls run() at once when `now`; otherwise shows the start form (a choice
// of `adapter` and a submit button) with settings.adapter chosen, and calls
// run() once, with settings.adapter the one chosen there, however often and
// however fast the form is submitted. A submission never reaches the
// browser, which would load the page again with the form's fields as its
// parameters. The form is hidden before run() either way.
export function startPage(settings, now, run) {
    const form = document.getElementById("start");
    if (now) {
        form.hidden = true;
        run();
        return;
    }
    form.elements.adapter.value = settings.adapter;
    form.hidden = false;
    form.querySelector("button[type=submit]").focus();
    let started = false;
    form.addEventListener("submit", (event) => {
        event.preventDefault();
        if (started) return;
        started = true;
        settings.adapter = form.elements.adapter.value;
        for (const element of form.elements) element.disabled = true;
        form.hidden = true;
        run();
    });
}
