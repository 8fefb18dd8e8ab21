// The part of selenium-webdriver (npm, which ships no types) that engines.mjs drives WebKit with.
declare module 'selenium-webdriver' {
  export const Key: Record<'ENTER' | 'ESCAPE' | 'ALT' | 'SHIFT' | 'CONTROL' | 'TAB' | 'ARROW_UP' | 'ARROW_DOWN' |
                           'ARROW_LEFT' | 'ARROW_RIGHT' | 'HOME' | 'END' | 'F10' | 'F11', string>;
  export const Origin: { VIEWPORT: 'viewport'; POINTER: 'pointer' };

  export class Actions {
    keyDown(key: string): Actions;
    keyUp(key: string): Actions;
    move(options: { x?: number; y?: number; duration?: number; origin?: 'viewport' | 'pointer' }): Actions;
    press(button?: number): Actions;
    release(button?: number): Actions;
    perform(): Promise<void>;
  }

  export class Window {
    setRect(rect: { x?: number; y?: number; width?: number; height?: number }): Promise<unknown>;
  }

  export class WebDriver {
    get(url: string): Promise<void>;
    executeScript(script: string, ...args: unknown[]): Promise<unknown>;
    actions(options?: { async?: boolean }): Actions;
    takeScreenshot(): Promise<string>;
    manage(): { window(): Window };
    quit(): Promise<void>;
  }

  export class Builder {
    usingServer(url: string): Builder;
    withCapabilities(capabilities: Record<string, unknown>): Builder;
    build(): WebDriver;
  }
}
